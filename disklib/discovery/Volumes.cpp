// The physical drive a device path opens to, and the volumes of the disk being scanned.
#include <algorithm>

#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DiskNumber.h"
#include "disklib/discovery/Texts.h"
#include "platform/os.h"

namespace {

// The device number of what `path` opens, or false.
bool DeviceNumberOf(const std::string& path, DWORD& number) {
  HANDLE handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  STORAGE_DEVICE_NUMBER answer{};
  DWORD returned = 0;
  const BOOL ok = os::DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0,
                                      &answer, sizeof answer, &returned, nullptr);
  // The handle is closed before the result is checked, so it is released on both outcomes.
  os::CloseHandle(handle);
  if (!ok) return false;
  number = answer.DeviceNumber;
  return true;
}

}  // namespace

bool DiskEnumerator::FindPhysicalDrive(const std::string& devicePath,
                                       std::string& physicalDrivePath) {
  // Cleared first, so a failure leaves an empty path.
  physicalDrivePath.clear();
  DWORD number = 0;
  if (!DeviceNumberOf(devicePath, number)) return false;
  physicalDrivePath = PhysicalDrivePathOf(number);
  return true;
}

// 6. Volumes: every volume with an extent on the disk, read once per scan.
DiskEnumerator::ScanReason DiskEnumerator::MatchVolumes(_HARD_DRIVE& drive) {
  // The machine's volumes are read on the first disk of the scan only; later disks reuse that
  // list.
  if (!volumesCollected_) {
    machineVolumes_ = ReadMachineVolumes(ScanLog);
    volumesCollected_ = true;
  }
  // A failed listing and an empty one both leave the disk out.
  if (!machineVolumes_.listed || machineVolumes_.volumes.empty())
    return "the machine lists no volume";
  if (!FindPhysicalDrive(drive.DevicePath, drive.PhysicalDrivePath))
    return "no physical drive number (IOCTL_STORAGE_GET_DEVICE_NUMBER failed)";
  uint32_t number = 0;
  DiskNumberOfPath(drive.PhysicalDrivePath, number);
  for (const _VOLUME& volume : machineVolumes_.volumes) {
    // The binary search relies on Disks being ascending. Volumes with unknown disks, and optical
    // ones, have empty lists and match no disk.
    if (!std::binary_search(volume.Disks.begin(), volume.Disks.end(), number)) continue;
    for (const std::string& path : volume.Paths)
      if (text::SameIgnoringCase(path, SystemRoot)) drive.IsSystemDisk = 1;
    // Returning here drops the whole disk as soon as one of its volumes is removable, with volumes
    // already gathered discarded along with it.
    if (ExcludeRemovable && volume.DriveType == DRIVE_REMOVABLE)
      return "removable volume " + VolumeShownName(volume) + " (removable drives are excluded)";
    drive.Volumes.push_back(volume);
    for (const std::string& path : volume.Paths)
      if (IsLetterRoot(path)) drive.VolumeRoots.push_back(path);
  }
  std::sort(drive.VolumeRoots.begin(), drive.VolumeRoots.end());
  // This flag tells whether some volume of the machine may lie on this disk without being in the
  // list.
  drive.VolumesComplete = machineVolumes_.complete ? 1 : 0;
  return std::nullopt;
}
