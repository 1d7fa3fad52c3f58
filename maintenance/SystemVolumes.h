// The disks Windows runs from: every disk holding an extent of the Windows folder's volume,
// of a page file's volume or of the system partition the PC boots from. None of them may be
// erased while Windows runs; when one of these volumes cannot be mapped to its disks, no
// disk is known to be safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/discovery/HardDrive.h"

// Whether a disk holds a part of what Windows runs from.
struct WindowsDiskCheck {
  enum Outcome { kNotWindowsDisk, kWindowsDisk, kUnknown } outcome = kUnknown;
  std::string volume;  // kWindowsDisk: the system volume found on the disk (its first path, else its name);
                       // kUnknown: the volume (or registry/folder) whose disks could not be determined
};

// `machineVolumes` as the last scan mapped them (DiskEnumerator::MachineVolumes).
WindowsDiskCheck CheckWindowsDisk(uint32_t diskNumber, const std::vector<_VOLUME>& machineVolumes);
