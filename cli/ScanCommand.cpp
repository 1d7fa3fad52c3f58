// kestrel-cli with no command: scans the machine and prints the drive list as the window
// shows it, then the details of each drive; "--log" adds each drive's command logs.
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/ModelFamilies.h"

namespace {

// The transport the command layer takes for the drive's route, in words.
const char* TransportDescription(AtaTransport transport) {
  // AtaTransport::None and any value outside the listed cases both fall through to the "none"
  // text.
  switch (transport) {
    case AtaTransport::ScsiPassThroughDirect:
      return "SCSI pass-through with ATA PASS-THROUGH (SAT)";
    case AtaTransport::ScsiPassThrough:
      return "SCSI pass-through with ATA PASS-THROUGH (SAT, buffered)";
    case AtaTransport::LsiMiniport: return "SCSI miniport (LSI)";
    case AtaTransport::IdePassThrough: return "IDE pass-through";
    case AtaTransport::PortIo: return "port I/O (reserved, nothing is sent)";
    case AtaTransport::CmdIdeMiniport: return "SCSI miniport (CMD_IDE)";
    case AtaTransport::AtaPassThroughDirect: return "ATA pass-through (direct)";
    case AtaTransport::AtaPassThrough: return "ATA pass-through (buffered)";
    case AtaTransport::None: break;
  }
  return "none (nothing is sent)";
}

// Joins the roots with single spaces and appends " (system disk)" on the system disk; a drive with
// no roots gives "none" even when it is the system disk.
std::string VolumeList(const _HARD_DRIVE& drive) {
  if (drive.VolumeRoots.empty()) return "none";
  std::string list;
  for (const auto& root : drive.VolumeRoots) list += (list.empty() ? "" : " ") + root;
  return drive.IsSystemDisk ? list + " (system disk)" : list;
}

// The route's transport in words; the route is made from a copy, as it points into the record.
const char* RouteText(_HARD_DRIVE drive) {
  // NVMe drives are described without consulting the ATA route and transport choice.
  if (drive.BusName == "NVMe") return "NVMe protocol-specific query";
  return TransportDescription(ChooseTransport(RouteForDrive(drive)));
}

}  // namespace

// Decided by the model string alone.
bool IsMakersDrive(const _HARD_DRIVE& drive) {
  return AnswersForModel(drive.Model).makers;
}

CliScan ScanMachine(bool keepLogs) {
  CliScan scan;
  DiskEnumerator enumerator;
  // Per-drive command logs are kept only when the caller asks, as for --log and for JSON output.
  enumerator.KeepCommandLogs = keepLogs;
  enumerator.DisableFirmwareFilter();
  scan.scanned = enumerator.Scan(scan.drives);
  // Moved out because the enumerator is destroyed when this function returns.
  scan.driveLogs = std::move(enumerator.CommandLogs);
  scan.leftOut = std::move(enumerator.ScanLog);
  RememberScan(scan);
  return scan;
}

// scanLog is the drive's entry from the scan's logs, or an empty log when none was kept;
// systemDisk becomes a JSON bool through the != 0 test.
nlohmann::ordered_json DriveJson(const _HARD_DRIVE& drive, const CommandLog& scanLog) {
  return {{"listText", DriveListText(drive)},
          {"makers", IsMakersDrive(drive)},
          {"title", drive.Title},
          {"model", drive.Model},
          {"serialNumber", drive.SerialNumber},
          {"firmwareRevision", drive.FirmwareRevision},
          {"address", drive.AddressText},
          {"bus", {{"name", drive.BusName}, {"controllerMode", drive.ControllerMode}, {"port", drive.PortText}}},
          {"route", RouteText(drive)},
          {"volumes", drive.VolumeRoots},
          {"systemDisk", drive.IsSystemDisk != 0},
          {"capacityBytes", CounterJson(drive.CapacityBytes)},
          {"devicePath", drive.DevicePath},
          {"physicalDrivePath", drive.PhysicalDrivePath},
          {"scanLog", LogJson(scanLog)}};
}

namespace {

void PrintScanText(const CliScan& scan, bool withLog) {
  // Singular only for exactly one drive: "0 drives", "1 drive", "2 drives".
  std::printf("%zu drive%s (* the maker's)\n", scan.drives.size(), scan.drives.size() == 1 ? "" : "s");
  // The whole list comes first, then each drive's details in the same order.
  for (const auto& drive : scan.drives)
    std::printf("%c %s\n", IsMakersDrive(drive) ? '*' : ' ', DriveListText(drive).c_str());
  for (const auto& drive : scan.drives) {
    std::printf("\n%s\n", drive.Title.c_str());
    std::printf("  address  %s\n", drive.AddressText.c_str());
    std::printf("  bus      %s, %s %s\n", drive.BusName.c_str(), drive.ControllerMode.c_str(),
                drive.PortText.c_str());
    std::printf("  route    %s\n", RouteText(drive));
    std::printf("  volumes  %s\n", VolumeList(drive).c_str());
    std::printf("  path     %s\n", drive.DevicePath.c_str());
    // count guards at, which would throw for a drive with no kept log; such a drive prints an
    // empty log.
    if (withLog) PrintLog(scan.driveLogs.count(drive.DevicePath) ? scan.driveLogs.at(drive.DevicePath) : CommandLog());
  }
  // Why a disk is missing from the list: one line per disk the scan left out.
  if (withLog && !scan.leftOut.empty()) {
    std::printf("\n");
    PrintLog(scan.leftOut);
  }
}

}  // namespace

nlohmann::ordered_json ScanJson(const CliScan& scan) {
  nlohmann::ordered_json drives = nlohmann::ordered_json::array();
  for (const auto& drive : scan.drives) {
    // Same lookup as the text output: a drive without a kept log gets an empty scanLog.
    const auto log = scan.driveLogs.find(drive.DevicePath);
    drives.push_back(DriveJson(drive, log == scan.driveLogs.end() ? CommandLog() : log->second));
  }
  return {{"drives", drives}, {"leftOut", LogJson(scan.leftOut)}};
}

int RunScan(const CliArgs& args) {
  // Only a single argument equal to "--log" is accepted; "--log x" or any other word is a usage
  // error.
  const bool withLog = args.size() == 1 && args[0] == "--log";
  if (!args.empty() && !withLog) {
    std::fprintf(stderr, "usage: kestrel-cli [scan] [--log]\n");
    return 2;
  }
  // JSON output always carries the logs, so they are kept then even without --log.
  const CliScan scan = ScanMachine(withLog || JsonOutput());
  // A failed scan exits 1 before anything is printed to stdout.
  if (!scan.scanned) {
    std::fprintf(stderr, "kestrel-cli: the scan failed\n");
    return 1;
  }
  if (JsonOutput())
    PrintJson(Versioned(ScanJson(scan)));
  else
    PrintScanText(scan, withLog);
  // A scan that finds no drives still prints its empty list, then exits 1.
  return scan.drives.empty() ? 1 : 0;
}
