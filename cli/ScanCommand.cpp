// kestrel-cli with no command: scans the machine and prints the drive list as the window
// shows it, then the details of each drive; "--log" adds each drive's command logs.
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"

namespace {

// The maker's drives, which the window offers its actions for.
bool IsMakersDrive(const _HARD_DRIVE& drive) {
  return drive.Model.rfind("QUORVAN ZR", 0) == 0 || drive.Model.rfind("Halon", 0) == 0;
}

// The transport the command layer takes for a route, in the order it decides.
const char* RouteDescription(const _COMMAND_ROUTE& route) {
  if (route.UsbOrSas) return "SCSI pass-through with ATA PASS-THROUGH (SAT)";
  if (route.Raid) return "SCSI miniport (LSI)";
  if (route.OsVersion < 6) return "IDE pass-through";
  if (route.ScsiBus) return "SCSI miniport (CMD_IDE)";
  return "ATA pass-through (direct)";
}

std::string VolumeList(const _HARD_DRIVE& drive) {
  if (drive.VolumeRoots.empty()) return "none";
  std::string list;
  for (const auto& root : drive.VolumeRoots) list += (list.empty() ? "" : " ") + root;
  return drive.IsSystemDisk ? list + " (system disk)" : list;
}

}  // namespace

int RunScan(const CliArgs& args) {
  const bool withLog = args.size() == 1 && args[0] == "--log";
  if (!args.empty() && !withLog) {
    std::fprintf(stderr, "usage: kestrel-cli [scan] [--log]\n");
    return 2;
  }
  DiskEnumerator enumerator;
  enumerator.KeepCommandLogs = withLog;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  if (!enumerator.Scan(drives)) {
    std::fprintf(stderr, "kestrel-cli: the scan failed\n");
    return 1;
  }
  std::printf("%zu drive%s (* the maker's)\n", drives.size(), drives.size() == 1 ? "" : "s");
  for (const auto& drive : drives)
    std::printf("%c %s\n", IsMakersDrive(drive) ? '*' : ' ', DriveListText(drive).c_str());
  for (auto& drive : drives) {
    std::printf("\n%s\n", drive.Title.c_str());
    std::printf("  address  %s\n", drive.AddressText.c_str());
    std::printf("  bus      %s, %s %s\n", drive.BusName.c_str(), drive.ControllerMode.c_str(),
                drive.PortText.c_str());
    std::printf("  route    %s\n", RouteDescription(RouteForDrive(drive)));
    std::printf("  volumes  %s\n", VolumeList(drive).c_str());
    std::printf("  path     %s\n", drive.DevicePath.c_str());
    if (withLog) PrintLog(enumerator.CommandLogs[drive.DevicePath]);
  }
  return drives.empty() ? 1 : 0;
}
