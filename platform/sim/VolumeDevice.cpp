#include "platform/sim/VolumeDevice.h"

#include <cstring>

namespace sim {

bool VolumeDevice::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_STORAGE_GET_DEVICE_NUMBER: {
      const DiskDeviceModel* host = machine.Disk(disk);
      if (!host || host->unplugged) {
        call.error = ERROR_DEVICE_NOT_CONNECTED;
        return false;
      }
      if (!call.out || call.outSize < sizeof(STORAGE_DEVICE_NUMBER)) {
        call.error = ERROR_INSUFFICIENT_BUFFER;
        return false;
      }
      STORAGE_DEVICE_NUMBER number{};
      number.DeviceType = FILE_DEVICE_DISK;
      number.DeviceNumber = host->storage.deviceNumber;
      number.PartitionNumber = 1;
      std::memcpy(call.out, &number, sizeof number);
      call.returned = sizeof number;
      return true;
    }
    default:
      machine.Log(id, "control code not supported by a volume");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

}  // namespace sim
