// Volumes of the simulated PC: a root ("C:\"), the disk it lives on, its size and free
// space. Fixture: top-level "volumes": [{"root": "C:\\", "disk": "disk0", "totalBytes": N,
// "freeBytes": N, "type": "fixed", "openFiles": false}]. Discovery and the free-space query
// read the same records. "type" is fixed (default), removable, ramdisk, remote or cdrom; a
// volume with a disk opens as "\\.\C:", answers the disk's device number and can be locked
// and dismounted, unless "openFiles" says programs hold files open on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Volume {
  std::string root;  // "C:\"
  std::string disk;  // id of the disk device it lives on
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  uint32_t driveType = 3;  // GetDriveTypeA value: DRIVE_FIXED
  bool openFiles = false;  // files held open: FSCTL_LOCK_VOLUME is refused
};

}  // namespace sim
