// Buffered IOCTL_ATA_PASS_THROUGH: ATA_PASS_THROUGH_EX followed by the data in the
// request buffer, for callers that ask for the buffered variants on an ATA port.
#include <cstring>

#include "disklib/device/AtaRegisterDump.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/RouteSupport.h"

namespace {

// Four bytes of padding between the structure and the data.
constexpr uint32_t kDataOffset = sizeof(ATA_PASS_THROUGH_EX) + 4;

}  // namespace

ResultCode DiskDevice::AtaBufferedRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                        const AtaCommandShape& shape) {
  const bool dataIn = shape.direction == AtaDirection::In;
  const bool dataOut = shape.direction == AtaDirection::Out;
  const uint32_t total = RequestSizeWithData(kDataOffset, shape.length);
  if (total == 0 || !EnsureRequestBuffer(total)) return Result::AllocateTempBufferFailed;
  uint8_t* request = RequestBuffer();
  auto* header = reinterpret_cast<ATA_PASS_THROUGH_EX*>(request);
  header->Length = sizeof(ATA_PASS_THROUGH_EX);
  header->DataBufferOffset = kDataOffset;
  header->TimeOutValue = shape.timeoutSeconds;
  if (dataIn || dataOut) {
    header->AtaFlags = dataIn ? ATA_FLAGS_DATA_IN : ATA_FLAGS_DATA_OUT;
    header->DataTransferLength = shape.length;
  }
  if (!StageRequestData(shape, request + kDataOffset)) return Result::AllocateWriteBufferFailed;
  if (shape.is48) header->AtaFlags |= ATA_FLAGS_48BIT_COMMAND;
  if (shape.dma) header->AtaFlags |= ATA_FLAGS_USE_DMA;
  std::memcpy(header->CurrentTaskFile, currentTaskFile, 8);
  std::memcpy(header->PreviousTaskFile, previousTaskFile, 8);

  LogTaskFiles(log, DumpSide::Input, shape.is48, currentTaskFile, previousTaskFile);
  const DeviceCall call = TimedDeviceCall(handle, IOCTL_ATA_PASS_THROUGH, request, total);
  CopyTaskFiles(route, header->CurrentTaskFile, header->PreviousTaskFile);

  ResultCode result = Result::Pass;
  if (!call.ok) {
    result = Result::AtaIoctlFailed;
  } else if (call.elapsedSeconds > shape.timeoutSeconds) {
    result = Result::AtaTimeout;
  } else if (header->CurrentTaskFile[6] & 0x01) {
    result = Result::AtaAtaFailed;
  } else if (dataIn) {
    if (call.returned != total || DataUntouched(request + kDataOffset, shape.length))
      result = Result::AtaDataMissing;
    else if (!EnsureReadBuffer(shape.length))
      result = Result::AllocateReadBufferFailed;
    else
      std::memcpy(ReadBuffer(), request + kDataOffset, shape.length);
  }
  if (result != Result::Pass) {
    // A failure shows what was sent next to what came back.
    LogTaskFiles(log, DumpSide::Input, shape.is48, currentTaskFile, previousTaskFile);
    LogTaskFiles(log, DumpSide::Output, shape.is48, header->CurrentTaskFile,
                 header->PreviousTaskFile);
  }
  if (!call.ok) AddLog(log, LastErrorText(), LogColour::Red);
  return result;
}
