// The drive an action that changes or writes to a drive was pointed at, taken when the user
// chose it, and the search for it right before each such step. An action never follows the
// window's list: the list can be out of date, and a drive in the chosen one's place (another
// drive at its path, its twin on another bus, a letter moved to another disk) must not get a
// command the user did not confirm for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/device/CommandLog.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/HardDrive.h"

struct DriveTarget {
  std::string model;
  std::string serial;
  std::string devicePath;
  std::string bus;
  uint64_t capacityBytes = 0;
  std::vector<std::string> volumes;  // every path of its volumes the user was shown
};

DriveTarget TargetOf(const _HARD_DRIVE& drive);

// Whether `drive` is the target's drive: its model and serial number (a target without a
// serial number is no drive's).
bool IsTargetDrive(const _HARD_DRIVE& drive, const DriveTarget& target);
// The same, and at the target's device path (a drive replugged elsewhere is not).
bool IsTargetDriveAt(const _HARD_DRIVE& drive, const DriveTarget& target);

// Every path of the drive's volumes (the name of one without any), letters first, as the
// questions name them.
std::vector<std::string> VolumePathsOf(const _HARD_DRIVE& drive);

struct TargetSearch {
  enum Outcome { kFound, kChanged, kGone, kAmbiguous };
  Outcome outcome = kGone;
  _HARD_DRIVE drive;                 // kFound and kChanged: its record from the fresh scan
  std::vector<std::string> changes;  // kChanged: one line per difference
};

// The target among `drives`: exactly one drive of its model and serial number, else gone or
// ambiguous; changed when its path, bus, capacity or volumes differ from the target's.
TargetSearch MatchTarget(const std::vector<_HARD_DRIVE>& drives, const DriveTarget& target);

// A fresh scan of the machine, matched and logged. The caller's list is not touched.
TargetSearch FindTarget(DiskEnumerator& enumerator, const DriveTarget& target, CommandLog& log);
