// IOCTL_ATA_PASS_THROUGH_DIRECT: the usual route on Vista and later for a drive on an ATA
// or SATA port. Data moves straight from and into the object's buffers.
#include <cstdio>
#include <cstring>

#include "disklib/device/AtaCommandTable.h"
#include "disklib/device/AtaRegisterDump.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/RouteSupport.h"
#include "platform/os.h"

namespace {

constexpr uint8_t kIdentifyDevice = 0xEC;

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
      CopyTaskFiles(route, request.CurrentTaskFile, request.PreviousTaskFile);
      return Result::AllocateWriteBufferFailed;
    }
    request.AtaFlags = ATA_FLAGS_DRDY_REQUIRED | ATA_FLAGS_DATA_OUT;
  } else if (dataIn) {
    if (!EnsureReadBuffer(shape.length)) {
      CopyTaskFiles(route, request.CurrentTaskFile, request.PreviousTaskFile);
      return Result::AllocateReadBufferFailed;
    }
    PutDataSentinel(ReadBuffer(), shape.length);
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

  const DeviceCall call =
      TimedDeviceCall(handle, IOCTL_ATA_PASS_THROUGH_DIRECT, &request, sizeof request);

  LogTaskFiles(log, DumpSide::Output, shape.is48, request.CurrentTaskFile,
               request.PreviousTaskFile);
  CopyTaskFiles(route, request.CurrentTaskFile, request.PreviousTaskFile);

  if (!call.ok) {
    AddLog(log, LastErrorText(), LogColour::Red);
    return Result::AtaDirectIoctlFailed;
  }
  if (call.elapsedSeconds > shape.timeoutSeconds) return Result::AtaDirectTimeout;
  const bool err = (request.CurrentTaskFile[6] & 0x01) != 0;
  if (err && shape.command != kIdentifyDevice) return Result::AtaDirectAtaFailed;
  if (!dataIn) return Result::Pass;

  if (call.returned != sizeof(ATA_PASS_THROUGH_DIRECT) || DataUntouched(ReadBuffer(), shape.length))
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
