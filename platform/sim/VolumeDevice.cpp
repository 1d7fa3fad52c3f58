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
    default:
      machine.Log(id, "control code not supported by a volume");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

}  // namespace sim
