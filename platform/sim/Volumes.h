// Volumes of the simulated PC. Fixture: top-level "volumes": [{"root": "C:\\",
// "disk": "disk0", "totalBytes": N, "freeBytes": N, "type": "fixed", "openFiles": false}].
// Beside "root" (its drive letter) a volume may be mounted in folders ("mountFolders":
// ["D:\\data\\"]) or have no path at all; beside "disk" it may span several disks
// ("disks": ["disk0", "disk1"], one extent on each, in that order). "name" (its
// "\\?\Volume{GUID}\" name), "ntName" ("\Device\HarddiskVolumeN") and "faults" (on the
// volume device, e.g. the extents query failing) are optional. "type" is fixed (default),
// removable, ramdisk, remote or cdrom. Every volume but a remote one is listed by
// FindFirstVolumeW and opens by its name without the trailing backslash (and "\\.\C:" when
// it has a letter); it answers the disks of its extents, the device number of its disk when
// it lies on one disk only, and can be locked and dismounted unless "openFiles" says
// programs hold files open on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/Faults.h"

namespace sim {

struct Volume {
  std::string name;    // "\\?\Volume{GUID}\"; empty for a remote volume
  std::string ntName;  // "\Device\HarddiskVolume3"
  std::string root;    // "C:\", or empty when the volume has no letter
  std::vector<std::string> folders;  // folders it is mounted in, "D:\data\"
  std::vector<std::string> disks;    // ids of the disks of its extents, in order
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  uint32_t driveType = 3;  // GetDriveTypeA value: DRIVE_FIXED
  bool openFiles = false;  // files held open: FSCTL_LOCK_VOLUME is refused
  FaultList faults;        // faults of its volume device

  // Its letter root first, then its mount folders.
  std::vector<std::string> Paths() const;
  bool OnDisk(const std::string& diskId) const;
};

}  // namespace sim
