#include "platform/sim/VolumeDevice.h"

namespace sim {

bool VolumeDevice::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_STORAGE_GET_DEVICE_NUMBER: {
      const DiskDeviceModel* host = machine.Disk(disk);
      if (!host || host->unplugged) {
        call.error = ERROR_DEVICE_NOT_CONNECTED;
        return false;
      }
      return AnswerDeviceNumber(call, host->storage.deviceNumber, 1);
    }
    case FSCTL_LOCK_VOLUME:
      // Windows refuses the lock while any other handle has the volume open, and to a
      // second locker.
      if (openFiles || (lockedBy != 0 && lockedBy != call.handle)) {
        machine.Log(id, "lock refused: files are open");
        call.error = ERROR_ACCESS_DENIED;
        return false;
      }
      lockedBy = call.handle;
      machine.Log(id, "locked");
      return true;
    case FSCTL_DISMOUNT_VOLUME:
      dismounted = true;
      machine.Log(id, "dismounted");
      return true;
    case FSCTL_UNLOCK_VOLUME:
      if (lockedBy == 0 || lockedBy != call.handle) {
        call.error = ERROR_NOT_LOCKED;
        return false;
      }
      Closed(machine, call.handle);
      return true;
    default:
      machine.Log(id, "control code not supported by a volume");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

void VolumeDevice::Closed(Machine& machine, uintptr_t handle) {
  if (lockedBy != handle) return;
  lockedBy = 0;
  dismounted = false;  // the next access mounts it again
  machine.Log(id, "unlocked");
}

}  // namespace sim
