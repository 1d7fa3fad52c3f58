// IOCTL_STORAGE_PROTOCOL_COMMAND on a simulated disk, as Windows 10 version 1903 and later
// answer it for an NVMe disk: the driver passes Device Self-test (admin 14h) to the
// controller and reports the completion in ReturnStatus and ErrorCode. Earlier systems
// have no such route for it; other admin commands are not carried.
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/sim/Machine.h"

namespace sim {

namespace {

constexpr uint8_t kDeviceSelfTest = 0x14;
constexpr uint32_t kFirstBuildWithSelfTest = 18362;  // Windows 10 version 1903
// NVMe completion statuses (type << 8 | code).
constexpr uint32_t kInvalidOpcode = 0x001;
constexpr uint32_t kInvalidField = 0x002;
constexpr uint32_t kSelfTestInProgress = 0x11D;

}  // namespace

bool DiskDeviceModel::NvmeProtocolCommand(Machine& machine, IoctlCall& call) {
  namespace pc = protocol_command;
  constexpr size_t kCommandAt = offsetof(STORAGE_PROTOCOL_COMMAND, Command);
  const OsRecord& version = machine.system.version;
  if (version.major < 10 || (version.major == 10 && version.build < kFirstBuildWithSelfTest))
    return call.Fail(ERROR_NOT_SUPPORTED);
  if (!call.in || call.inSize < kCommandAt + pc::kNvmeCommandLength || !call.out ||
      call.outSize < kCommandAt + pc::kNvmeCommandLength)
    return call.Fail(ERROR_INVALID_PARAMETER);
  STORAGE_PROTOCOL_COMMAND header{};
  std::memcpy(&header, call.in, kCommandAt);
  if (header.Version != pc::kStructureVersion || header.Length != sizeof(STORAGE_PROTOCOL_COMMAND) ||
      header.CommandLength != pc::kNvmeCommandLength)
    return call.Fail(ERROR_INVALID_PARAMETER);
  if (!nvme.present || header.ProtocolType != ProtocolTypeNvme) return call.Fail(ERROR_NOT_SUPPORTED);
  uint8_t command[64];
  std::memcpy(command, static_cast<const uint8_t*>(call.in) + kCommandAt, sizeof command);

  const FaultRule* fault = faults.Take(FaultSite::Command, command[0], call.code);
  if (fault && fault->kind == FaultKind::Unplug) {
    machine.Log(id, "unplugged");
    unplugged = true;
    return call.Fail(ERROR_DEVICE_NOT_CONNECTED);
  }
  if (fault && fault->kind == FaultKind::Fail) {
    machine.Log(id, "command fault: control call fails");
    return call.Fail(fault->error);
  }

  uint32_t status = 0;
  if (header.CommandSpecific != pc::kNvmeAdminCommand || command[0] != kDeviceSelfTest) {
    header.ReturnStatus = pc::kStatusNotSupported;
  } else {
    const uint8_t code = command[40] & 0x0F;
    const double now = machine.clock.Seconds();
    machine.Log(id, "NVMe Device Self-test, code " + std::to_string(code));
    if (!nvme.selfTest.supported || (fault && fault->kind == FaultKind::Reject))
      status = kInvalidOpcode;
    else if ((code == 1 || code == 2) && nvme.selfTest.Running(now))
      status = kSelfTestInProgress;
    else if (code == 1 || code == 2)
      nvme.selfTest.Start(code, now);
    else if (code == 0x0F)
      nvme.selfTest.Abort(now);
    else
      status = kInvalidField;
    header.ReturnStatus = status == 0 ? pc::kStatusSuccess : pc::kStatusError;
    header.ErrorCode = status;
  }
  std::memcpy(call.out, &header, kCommandAt);
  call.returned = static_cast<uint32_t>(fault && fault->kind == FaultKind::Short ? kCommandAt / 2
                                                                                 : kCommandAt + 64);
  if (fault) machine.Log(id, "command fault applied");
  return true;
}

}  // namespace sim
