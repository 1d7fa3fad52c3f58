// Helpers for discovery tests: scan a simulated machine as the window does and find a
// drive of the result.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disklib/discovery/DiskEnumerator.h"
#include "platform/sim/Machine.h"

namespace test {

// Loads a fixture (embedded name or JSON text) and scans it with the window's calling
// order: the firmware filter off, then Scan.
inline std::vector<_HARD_DRIVE> ScanMachine(const std::string& nameOrJson) {
  if (!nameOrJson.empty() && nameOrJson[0] == '{')
    sim::SetCurrent(sim::ParseMachine(nameOrJson));
  else
    sim::LoadMachine(nameOrJson);
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  return drives;
}

// The drive whose device path contains `part`; fails the test when there is none.
inline const _HARD_DRIVE& DriveWithPath(const std::vector<_HARD_DRIVE>& drives,
                                        const std::string& part) {
  for (const auto& drive : drives)
    if (drive.DevicePath.find(part) != std::string::npos) return drive;
  ADD_FAILURE() << "no drive with " << part;
  static const _HARD_DRIVE kNone;
  return kNone;
}

// The drive at "\\.\PhysicalDriveN"; fails the test when there is none.
inline const _HARD_DRIVE& DriveNumbered(const std::vector<_HARD_DRIVE>& drives, int number) {
  for (const auto& drive : drives)
    if (drive.PhysicalDrivePath == "\\\\.\\PhysicalDrive" + std::to_string(number)) return drive;
  ADD_FAILURE() << "no drive numbered " << number;
  static const _HARD_DRIVE kNone;
  return kNone;
}

inline bool Listed(const std::vector<_HARD_DRIVE>& drives, const std::string& part) {
  for (const auto& drive : drives)
    if (drive.DevicePath.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace test
