// The commands of kestrel-cli, one file each. Each takes its arguments after the command
// name (the drive commands get exactly one, the path: main checks it) and returns the
// process exit code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/CliOutput.h"
#include "disklib/device/CommandRoute.h"
#include "disklib/discovery/HardDrive.h"

using CliArgs = std::vector<std::string>;

int RunIdentify(const CliArgs& args);
int RunSmart(const CliArgs& args);
int RunVendor(const CliArgs& args);
int RunGeometry(const CliArgs& args);
int RunSecurityPrepare(const CliArgs& args);
int RunOs(const CliArgs& args);
int RunScan(const CliArgs& args);
int RunReport(const CliArgs& args);
int RunMetrics(const CliArgs& args);
// The `device` label of a drive's metrics: its \\.\PhysicalDriveN path where the scan
// found one, else its device path.
std::string MetricsDeviceName(const _HARD_DRIVE& drive);
int RunSelfTest(const CliArgs& args);
int RunHistory(const CliArgs& args);

// What the drive commands read, as steps: printed as text by the commands, as JSON by
// them with --json and by the report.
CliStep IdentifyStep(const std::string& path);
CliStep SmartStep(const std::string& path);
std::vector<CliStep> VendorSteps(const std::string& path);
CliStep GeometryStep(const std::string& path);
// The drive's own self-tests (SelfTestCommand.cpp): what it offers and runs, and its log.
CliStep SelfTestStatusStep(const std::string& path);
CliStep SelfTestLogStep(const std::string& path);
// {"description", "short", "code"}: the system the program runs on.
nlohmann::ordered_json OsJson();

// One scan of the machine with every drive's command log.
struct CliScan {
  bool scanned = false;
  std::vector<_HARD_DRIVE> drives;
  std::map<std::string, CommandLog> driveLogs;  // by device path
  CommandLog leftOut;                           // one line per disk the scan left out
};
CliScan ScanMachine(bool keepLogs);
// The record fields that identify a drive, its bus, route and volumes, and its scan log.
nlohmann::ordered_json DriveJson(const _HARD_DRIVE& drive, const CommandLog& scanLog);
// {"drives": [DriveJson...], "leftOut": [...]}
nlohmann::ordered_json ScanJson(const CliScan& scan);
// The maker's drives, which the window offers its actions for.
bool IsMakersDrive(const _HARD_DRIVE& drive);

// Route arguments for a drive addressed by path on this machine: the transport follows
// the drive's bus; the options pick the older system's IDE route (OS version below 6) or
// the buffered variants.
struct CliRouteOptions {
  int osVersion = -1;  // -1: the drive record's, or the running system's
  std::string bus;     // empty: the drive record's, or the one the storage stack reports
  bool buffered = false;
};
void SetCliRouteOptions(const CliRouteOptions& options);
// Lets the routes come from `scan` (a scan with the firmware filter off, as ScanMachine
// makes) instead of a scan of their own.
void RememberScan(const CliScan& scan);
_COMMAND_ROUTE CliRouteFor(const std::string& path);
// Whether the drive at `path` is an NVMe disk (the scan's record, else the storage stack's
// bus; --bus overrides): its identify and smart steps read the NVMe pages instead.
bool CliDriveIsNvme(const std::string& path);
// The drive's bus text: --bus, the scan's record, else the storage stack's ("Unknown").
std::string CliDriveBus(const std::string& path);
// Whether this system carries an NVMe drive's Device Self-test (Windows 10 version 1903
// and later; the Linux seam always).
bool CliNvmeSelfTestRoute();
CliStep NvmeIdentifyStep(const std::string& path);
CliStep NvmeSmartStep(const std::string& path);
