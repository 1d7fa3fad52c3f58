// One scan's drive list as the window shows it. A snapshot never changes once made: a scan
// (or a step that changes a record, such as a finished erase) makes a new one and the window
// replaces its own whole. Work on the drive lanes reads the copy it was given, and a result
// finds its drive again by identity (TargetOf / IsTargetDrive), never by pointer or index.
#pragma once

#include <memory>
#include <vector>

#include "disklib/discovery/HardDrive.h"

struct DriveSnapshot {
  std::vector<_HARD_DRIVE> drives;
  std::vector<int> acceleratorFlags;  // one per drive: 1 where the accelerator is on
  std::vector<_VOLUME> machineVolumes;  // every volume of the machine, as the scan mapped it
  bool complete = false;                // false while the scan is still identifying drives
};

using DriveSnapshotPtr = std::shared_ptr<const DriveSnapshot>;
