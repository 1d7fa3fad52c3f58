// Control codes a simulated disk answers. Each case checks its buffer sizes first, sets
// the returned byte count, and an unknown code fails with ERROR_INVALID_FUNCTION.
#include <algorithm>
#include <cstring>

#include "platform/sim/AtaPassThroughRequest.h"
#include "platform/sim/Machine.h"

namespace sim {

bool DiskDeviceModel::Answers(const std::string& route) const {
  return std::find(routes.begin(), routes.end(), route) != routes.end();
}

bool DiskDeviceModel::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_ATA_PASS_THROUGH_DIRECT:
      return AtaPassThroughDirect(machine, call);
    case IOCTL_DISK_GET_DRIVE_GEOMETRY:
      return DriveGeometry(machine, call);
    case IOCTL_STORAGE_QUERY_PROPERTY:
      return StorageQueryProperty(machine, call);
    case IOCTL_SCSI_GET_ADDRESS:
      return ScsiGetAddress(call);
    case IOCTL_STORAGE_GET_DEVICE_NUMBER:
      return StorageGetDeviceNumber(call);
    case IOCTL_ATA_PASS_THROUGH:
      return AtaPassThrough(machine, call);
    case IOCTL_SCSI_PASS_THROUGH:
      return ScsiPassThrough(machine, call);
    case IOCTL_SCSI_PASS_THROUGH_DIRECT:
      return ScsiPassThroughDirect(machine, call);
    case IOCTL_SCSI_MINIPORT:
      return ScsiMiniport(machine, call);
    case IOCTL_IDE_PASS_THROUGH:
      return IdePassThrough(machine, call);
    case IOCTL_STORAGE_PROTOCOL_COMMAND:
      return NvmeProtocolCommand(machine, call);
    default:
      machine.Log(id, "control code not supported: 0x" + [&] {
        char text[16];
        snprintf(text, sizeof text, "%X", call.code);
        return std::string(text);
      }());
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

bool DiskDeviceModel::AtaPassThroughDirect(Machine& machine, IoctlCall& call) {
  if (!Answers("ata")) {
    call.error = ERROR_INVALID_FUNCTION;
    return false;
  }
  if (call.inSize < sizeof(ATA_PASS_THROUGH_DIRECT) || !call.in) {
    call.error = ERROR_INVALID_PARAMETER;
    return false;
  }
  ATA_PASS_THROUGH_DIRECT request;
  std::memcpy(&request, call.in, sizeof request);
  if (request.Length != sizeof(ATA_PASS_THROUGH_DIRECT)) {
    call.error = ERROR_INVALID_PARAMETER;
    return false;
  }

  AtaRequest ata = AtaRequestFrom(request);
  if (ata.direction != DataDirection::None) {
    if (!request.DataBuffer || request.DataTransferLength == 0) {
      call.error = ERROR_INVALID_PARAMETER;
      return false;
    }
    ata.data = static_cast<uint8_t*>(request.DataBuffer);
    ata.length = request.DataTransferLength;
  }
  ata.route = AtaTransportName(AtaTransport::AtaPassThroughDirect);

  AtaOutcome outcome;
  bool shortReturn = false;
  if (!machine.RunAta(*this, ata, outcome, call, shortReturn)) return false;

  std::copy(outcome.current.begin(), outcome.current.end(), request.CurrentTaskFile);
  std::copy(outcome.previous.begin(), outcome.previous.end(), request.PreviousTaskFile);
  const uint32_t size = std::min<uint32_t>(call.outSize, sizeof request);
  if (call.out) std::memcpy(call.out, &request, size);
  call.returned = shortReturn ? size / 2 : size;
  return true;
}

}  // namespace sim
