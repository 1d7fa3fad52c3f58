// The "CMD_IDE " miniport route of drives on a bus named "SCSI": IOCTL_SCSI_MINIPORT with
// the task files in the miniport's 44-byte command area.
//
// Request: SRB_IO_CONTROL (28 bytes), the command area, then the data at offset 72.
#include <cstdio>
#include <cstring>

#include "disklib/device/AtaRegisterDump.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/RouteSupport.h"

namespace {

constexpr char kSignature[8] = {'C', 'M', 'D', '_', 'I', 'D', 'E', ' '};
constexpr uint32_t kControlCode = 0x4202C;
constexpr uint32_t kCommandAreaSize = 44;
constexpr uint32_t kRegistersAt = 44;
constexpr uint32_t kDataAt = 72;

// The area's register order: current features, count, LBA low, LBA mid, LBA high, device,
// command; then previous LBA low, LBA mid, LBA high, features, count.
void PutRegisters(uint8_t* area, const uint8_t current[8], const uint8_t previous[8]) {
  std::memcpy(area, current, 7);
  const uint8_t high[5] = {previous[2], previous[3], previous[4], previous[0], previous[1]};
  std::memcpy(area + 7, high, 5);
}

void TakeRegisters(const uint8_t* area, uint8_t current[8], uint8_t previous[8]) {
  std::memset(current, 0, 8);
  std::memset(previous, 0, 8);
  std::memcpy(current, area, 7);
  const uint8_t taskFileOrder[5] = {area[10], area[11], area[7], area[8], area[9]};
  std::memcpy(previous, taskFileOrder, 5);
}

}  // namespace

ResultCode DiskDevice::AtaCmdIdeMiniportRoute(HANDLE handle, CommandLog& log,
                                              _COMMAND_ROUTE& route,
                                              const AtaCommandShape& shape) {
  const bool dataIn = shape.direction == AtaDirection::In;
  const bool dataOut = shape.direction == AtaDirection::Out;
  const uint32_t total = RequestSizeWithData(kDataAt, shape.length);
  if (total == 0 || !EnsureRequestBuffer(total)) return Result::AllocateTempBufferFailed;
  uint8_t* request = RequestBuffer();

  PutMiniportHeader(request, kSignature, shape.timeoutSeconds, kControlCode, total);
  Put16(request + 28, kCommandAreaSize);
  Put16(request + 30, (dataIn ? 2 : dataOut ? 1 : 0) | (shape.is48 ? 4 : 0));
  if (route.ScsiAddress) {
    request[32] = route.ScsiAddress->PathId;
    request[33] = route.ScsiAddress->TargetId;
    request[34] = route.ScsiAddress->Lun;
  }
  Put32(request + 36, shape.length);
  Put32(request + 40, kCommandAreaSize);
  PutRegisters(request + kRegistersAt, currentTaskFile, previousTaskFile);
  if (!StageRequestData(shape, request + kDataAt)) return Result::AllocateWriteBufferFailed;

  LogTaskFiles(log, DumpSide::Input, shape.is48, currentTaskFile, previousTaskFile);
  const DeviceCall call = TimedDeviceCall(handle, IOCTL_SCSI_MINIPORT, request, total);

  uint8_t current[8], previous[8];
  TakeRegisters(request + kRegistersAt, current, previous);
  CopyTaskFiles(route, current, previous);
  LogTaskFiles(log, DumpSide::Output, shape.is48, current, previous);

  if (!call.ok) {
    AddLog(log, LastErrorText(), LogColour::Red);
    return Result::MiniportIoctlFailed;
  }
  if (call.elapsedSeconds > shape.timeoutSeconds) {
    char line[96];
    std::snprintf(line, sizeof line, "Timeout Spec. : %u Sec.", shape.timeoutSeconds);
    AddLog(log, line, LogColour::White);
    std::snprintf(line, sizeof line, "DeviceIoControl Command Time : %.2f Sec.",
                  call.elapsedSeconds);
    AddLog(log, line, LogColour::White);
    return Result::MiniportTimeout;
  }
  if (current[6] & 0x01) return Result::MiniportAtaFailed;
  if (!dataIn) return Result::Pass;
  if (call.returned != total || DataUntouched(request + kDataAt, shape.length))
    return Result::MiniportDataMissing;
  if (!EnsureReadBuffer(shape.length)) return Result::AllocateReadBufferFailed;
  std::memcpy(ReadBuffer(), request + kDataAt, shape.length);
  return Result::Pass;
}
