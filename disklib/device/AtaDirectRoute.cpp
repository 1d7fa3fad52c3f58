// IOCTL_ATA_PASS_THROUGH_DIRECT: the usual route on Vista and later for a drive on an ATA
// or SATA port. Data moves straight from and into the object's buffers.
#include <cstdio>
#include <cstring>

#include "disklib/device/AtaCommandTable.h"
#include "disklib/device/AtaRegisterDump.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/system/HiTimer.h"
#include "platform/os.h"

namespace {

constexpr uint8_t kSentinel = 0xCF;
constexpr uint8_t kIdentifyDevice = 0xEC;

void CopyOut(_COMMAND_ROUTE& route, const ATA_PASS_THROUGH_DIRECT& request) {
  if (route.OutRegisters) std::memcpy(route.OutRegisters, request.CurrentTaskFile, 8);
  if (route.OutPreviousRegisters)
    std::memcpy(route.OutPreviousRegisters, request.PreviousTaskFile, 8);
}

// Data never arrived: the sentinel is intact and everything after it is still zero.
bool DataUntouched(const uint8_t* data, uint32_t length) {
  for (uint32_t i = 0; i < 4 && i < length; ++i)
    if (data[i] != kSentinel) return false;
  for (uint32_t i = 4; i < length; ++i)
    if (data[i] != 0) return false;
  return true;
}

}  // namespace

ResultCode DiskDevice::AtaDirectRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                      const AtaCommandShape& shape) {
  ATA_PASS_THROUGH_DIRECT& request = directRequest;
  std::memset(&request, 0, sizeof request);
  request.Length = sizeof(ATA_PASS_THROUGH_DIRECT);

  const bool dataIn = shape.direction == AtaDirection::In;
  const bool dataOut = shape.direction == AtaDirection::Out;
  if (dataOut) {
    if (!EnsureWriteBuffer(shape.length)) {
      CopyOut(route, request);
      return Result::AllocateWriteBufferFailed;
    }
    request.AtaFlags = ATA_FLAGS_DRDY_REQUIRED | ATA_FLAGS_DATA_OUT;
  } else if (dataIn) {
    if (!EnsureReadBuffer(shape.length)) {
      CopyOut(route, request);
      return Result::AllocateReadBufferFailed;
    }
    std::memset(ReadBuffer(), kSentinel, shape.length < 4 ? shape.length : 4);
    request.AtaFlags = ATA_FLAGS_DRDY_REQUIRED | ATA_FLAGS_DATA_IN;
  }
  if (shape.is48) request.AtaFlags |= ATA_FLAGS_48BIT_COMMAND;
  if (shape.dma) request.AtaFlags |= ATA_FLAGS_USE_DMA;

  request.DataTransferLength = shape.length;
  request.TimeOutValue = shape.timeoutSeconds;
  request.DataBuffer = shape.length == 0 ? nullptr : dataIn ? ReadBuffer() : WriteBuffer();
  std::memcpy(request.PreviousTaskFile, previousTaskFile, 8);
  std::memcpy(request.CurrentTaskFile, currentTaskFile, 8);

  LogTaskFiles(log, DumpSide::Input, shape.is48, request.CurrentTaskFile,
               request.PreviousTaskFile);

  HiTimer timer;
  timer.Start(true);
  DWORD returned = 0;
  BOOL ok;
  try {
    ok = os::DeviceIoControl(handle, IOCTL_ATA_PASS_THROUGH_DIRECT, &request, sizeof request,
                             &request, sizeof request, &returned, nullptr);
  } catch (...) {
    ok = FALSE;
  }
  const double elapsed = timer.ElapsedSeconds();
  timer.Stop();

  LogTaskFiles(log, DumpSide::Output, shape.is48, request.CurrentTaskFile,
               request.PreviousTaskFile);
  CopyOut(route, request);

  if (!ok) {
    AddLog(log, LastErrorText(), LogColour::Red);
    return Result::AtaDirectIoctlFailed;
  }
  if (elapsed > shape.timeoutSeconds) return Result::AtaDirectTimeout;
  const bool err = (request.CurrentTaskFile[6] & 0x01) != 0;
  if (err && shape.command != kIdentifyDevice) return Result::AtaDirectAtaFailed;
  if (!dataIn) return Result::Pass;

  if (returned != sizeof(ATA_PASS_THROUGH_DIRECT) || DataUntouched(ReadBuffer(), shape.length))
    return Result::AtaDirectDataMissing;
  if (shape.command == kIdentifyDevice) {
    const uint8_t* data = ReadBuffer();
    if (shape.length >= 512 && data[510] == 0xA5) {
      uint8_t sum = 0;
      for (int i = 0; i < 512; ++i) sum += data[i];
      char text[32];
      std::snprintf(text, sizeof text, "Check Sum = %.2X", sum);
      AddLog(log, text, LogColour::White);
      if (sum != 0) return Result::AtaDirectDataMissing;
    } else if (err) {
      return Result::AtaDirectDataMissing;
    }
  }
  return Result::Pass;
}
