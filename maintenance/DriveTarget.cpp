#include "maintenance/DriveTarget.h"

#include <algorithm>

#include "disklib/discovery/MachineVolumes.h"
#include "disklib/discovery/Texts.h"

namespace {

std::string Joined(const std::vector<std::string>& paths) {
  if (paths.empty()) return "-";
  std::string joined;
  for (const std::string& path : paths) joined += (joined.empty() ? "" : " ") + path;
  return joined;
}

void Compare(std::vector<std::string>& changes, const char* what, const std::string& was,
             const std::string& now) {
  if (was != now) changes.push_back(std::string(what) + ": " + was + " -> " + now);
}

const char* OutcomeName(TargetSearch::Outcome outcome) {
  switch (outcome) {
    case TargetSearch::kFound: return "found as chosen";
    case TargetSearch::kChanged: return "found changed";
    case TargetSearch::kGone: return "gone";
    case TargetSearch::kAmbiguous: return "ambiguous: more than one drive answers";
  }
  return "?";
}

}  // namespace

bool IsTargetDrive(const _HARD_DRIVE& drive, const DriveTarget& target) {
  return !target.serial.empty() && text::Trim(drive.Identify.serialNumber) == target.serial &&
         text::Trim(drive.Identify.model) == target.model;
}

bool IsTargetDriveAt(const _HARD_DRIVE& drive, const DriveTarget& target) {
  return IsTargetDrive(drive, target) && drive.DevicePath == target.devicePath;
}

std::vector<std::string> VolumePathsOf(const _HARD_DRIVE& drive) {
  std::vector<std::string> letters, others;
  for (const _VOLUME& volume : drive.Volumes) {
    if (volume.Paths.empty()) others.push_back(volume.Name);  // shown by its name
    for (const std::string& path : volume.Paths)
      (IsLetterRoot(path) ? letters : others).push_back(path);
  }
  std::sort(letters.begin(), letters.end());
  std::sort(others.begin(), others.end());
  letters.insert(letters.end(), others.begin(), others.end());
  return letters;
}

DriveTarget TargetOf(const _HARD_DRIVE& drive) {
  DriveTarget target;
  target.model = text::Trim(drive.Identify.model);
  target.serial = text::Trim(drive.Identify.serialNumber);
  target.devicePath = drive.DevicePath;
  target.bus = drive.BusName;
  target.capacityBytes = drive.CapacityBytes;
  target.volumes = VolumePathsOf(drive);
  return target;
}

TargetSearch MatchTarget(const std::vector<_HARD_DRIVE>& drives, const DriveTarget& target) {
  TargetSearch search;
  int matches = 0;
  for (const _HARD_DRIVE& drive : drives)
    if (IsTargetDrive(drive, target)) search.drive = drive, ++matches;
  if (matches != 1) {
    search.outcome = matches == 0 ? TargetSearch::kGone : TargetSearch::kAmbiguous;
    search.drive = _HARD_DRIVE();
    return search;
  }
  const _HARD_DRIVE& drive = search.drive;
  Compare(search.changes, "path", target.devicePath, drive.DevicePath);
  Compare(search.changes, "bus", target.bus, drive.BusName);
  Compare(search.changes, "bytes", std::to_string(target.capacityBytes),
          std::to_string(drive.CapacityBytes));
  Compare(search.changes, "volumes", Joined(target.volumes), Joined(VolumePathsOf(drive)));
  search.outcome = search.changes.empty() ? TargetSearch::kFound : TargetSearch::kChanged;
  return search;
}

TargetSearch FindTarget(DiskEnumerator& enumerator, const DriveTarget& target, CommandLog& log) {
  std::vector<_HARD_DRIVE> drives;
  enumerator.DisableFirmwareFilter();
  enumerator.Scan(drives);
  TargetSearch search = MatchTarget(drives, target);
  log.push_back({"Target " + target.model + " S/N " + target.serial + ": " +
                     OutcomeName(search.outcome),
                 search.outcome == TargetSearch::kFound ? LogColour::White : LogColour::Yellow});
  for (const std::string& change : search.changes) log.push_back({"  " + change, LogColour::Yellow});
  return search;
}
