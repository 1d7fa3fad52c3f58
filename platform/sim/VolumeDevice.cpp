#include "platform/sim/VolumeDevice.h"

#include <cstring>

namespace sim {

bool VolumeDevice::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_STORAGE_GET_DEVICE_NUMBER:
      return DeviceNumber(machine, call);
    case IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS:
      return DiskExtents(machine, call);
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

// A volume of one disk answers as a partition of it; one that spans disks (a dynamic
// volume, a storage space) has no single device number and fails the request.
bool VolumeDevice::DeviceNumber(Machine& machine, IoctlCall& call) {
  if (disks.size() != 1) {
    machine.Log(id, "device number refused: the volume lies on " +
                        std::to_string(disks.size()) + " disks");
    return call.Fail(ERROR_INVALID_FUNCTION);
  }
  const DiskDeviceModel* host = machine.Disk(disks[0]);
  if (!host || host->unplugged) return call.Fail(ERROR_DEVICE_NOT_CONNECTED);
  return AnswerDeviceNumber(call, host->storage.deviceNumber, 1);
}

// The volume manager's answer: a buffer smaller than the structure is refused; one that
// holds the structure but not every extent gets the count and the first extent with
// ERROR_MORE_DATA, so the caller can size the buffer and ask again.
bool VolumeDevice::DiskExtents(Machine& machine, IoctlCall& call) {
  if (disks.empty()) {
    machine.Log(id, "no disk extents: the volume lies on no disk");
    return call.Fail(ERROR_INVALID_FUNCTION);
  }
  if (!call.out || call.outSize < sizeof(VOLUME_DISK_EXTENTS))
    return call.Fail(ERROR_INVALID_PARAMETER);
  std::vector<DISK_EXTENT> extents;
  const uint64_t share = totalBytes / disks.size();
  for (const std::string& diskId : disks) {
    const DiskDeviceModel* host = machine.Disk(diskId);
    if (!host || host->unplugged) return call.Fail(ERROR_DEVICE_NOT_CONNECTED);
    DISK_EXTENT extent{};
    extent.DiskNumber = host->storage.deviceNumber;
    extent.StartingOffset.QuadPart = 1 << 20;  // after the partition table, 1 MiB aligned
    extent.ExtentLength.QuadPart = static_cast<LONGLONG>(share);
    extents.push_back(extent);
  }
  const size_t needed =
      sizeof(VOLUME_DISK_EXTENTS) + (extents.size() - 1) * sizeof(DISK_EXTENT);
  const size_t fitting = call.outSize >= needed ? extents.size() : 1;
  auto* answer = static_cast<VOLUME_DISK_EXTENTS*>(call.out);
  answer->NumberOfDiskExtents = static_cast<DWORD>(extents.size());
  std::memcpy(answer->Extents, extents.data(), fitting * sizeof(DISK_EXTENT));
  if (fitting < extents.size()) {
    call.returned = sizeof(VOLUME_DISK_EXTENTS);
    return call.Fail(ERROR_MORE_DATA);
  }
  call.returned = static_cast<uint32_t>(needed);
  return true;
}

void VolumeDevice::Closed(Machine& machine, uintptr_t handle) {
  if (lockedBy != handle) return;
  lockedBy = 0;
  dismounted = false;  // the next access mounts it again
  machine.Log(id, "unlocked");
}

const std::vector<std::string>* VolumeDisks(const Device& device) {
  if (const auto* volume = dynamic_cast<const VolumeDevice*>(&device)) return &volume->disks;
  if (const auto* root = dynamic_cast<const VolumeRootDirectory*>(&device)) return &root->disks;
  return nullptr;
}

bool VolumeRootDirectory::Control(Machine& machine, IoctlCall& call) {
  machine.Log(id, "control code sent to a root directory, not to the volume");
  return call.Fail(ERROR_INVALID_FUNCTION);
}

}  // namespace sim
