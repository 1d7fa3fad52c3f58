#include "cli/CliCommands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/Texts.h"
#include "disklib/system/OS.h"
#include "platform/os.h"

namespace {

CliRouteOptions options;

// The scan the routes are taken from. Kept for the process's life: a route points into it.
std::vector<_HARD_DRIVE> scannedDrives;
bool scanned = false;

// The scan's record of the drive at `path` (its interface path or its PhysicalDrive path);
// scans the machine only when no scan was remembered.
_HARD_DRIVE* ScannedDrive(const std::string& path) {
  if (!scanned) {
    scanned = true;
    DiskEnumerator enumerator;
    enumerator.DisableFirmwareFilter();
    if (!enumerator.Scan(scannedDrives)) scannedDrives.clear();
  }
  for (auto& drive : scannedDrives)
    if (text::SameIgnoringCase(drive.DevicePath, path) ||
        text::SameIgnoringCase(drive.PhysicalDrivePath, path))
      return &drive;
  return nullptr;
}

int SystemOsVersion() {
#ifdef KESTREL_LINUX
  // Linux has no Windows version to ask; its seam carries the pass-through codes of the
  // storage stack of today's Windows.
  return OsCode::Windows10;
#else
  OS os;
  std::string fullText, shortText;
  int code = 0;
  os.DescribeOs(fullText, shortText, code);
  return code;
#endif
}

void ReportProbeException(const std::string& prefix, const std::string& path) {
  std::fprintf(stderr, "%s%s\nDevice Path : %s\n", prefix.c_str(),
               DiskDevice::LastErrorText().c_str(), path.c_str());
}

// The bus text of the drive at `path` as the storage stack reports it in the drive's
// device descriptor; "Unknown" when it does not answer. The probe is guarded as every
// drive operation is: a call that raises is reported on standard error with the system's
// last error, and the route is then the one of a drive that did not answer.
std::string BusOf(const std::string& path) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  try {
    handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  } catch (...) {
    ReportProbeException("CliRoute-BusOf(CreateFile) Exception Error : ", path);
    return "Unknown";
  }
  if (handle == INVALID_HANDLE_VALUE) return "Unknown";
  std::string bus = "Unknown";
  try {
    uint8_t descriptor[256] = {};
    if (DiskEnumerator::QueryDeviceDescriptor(handle, descriptor)) {
      STORAGE_DEVICE_DESCRIPTOR header{};
      std::memcpy(&header, descriptor, offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
      bus = StorageBusText(static_cast<uint32_t>(header.BusType));
    }
  } catch (...) {
    ReportProbeException("CliRoute-BusOf(DeviceIoControl) Exception Error : ", path);
  }
  os::CloseHandle(handle);
  return bus;
}

}  // namespace

void SetCliRouteOptions(const CliRouteOptions& chosen) { options = chosen; }

void RememberScan(const CliScan& scan) {
  // Once a route was taken the held scan must stay where it is.
  if (scanned) return;
  scanned = true;
  if (scan.scanned) scannedDrives = scan.drives;
}

// The route the window would take: from the scan's record of the drive when the scan found
// it, otherwise from the bus the storage stack reports. --bus, --os-version and --buffered
// override.
_COMMAND_ROUTE CliRouteFor(const std::string& path) {
  _COMMAND_ROUTE route;
  if (_HARD_DRIVE* drive = ScannedDrive(path)) {
    route = RouteForDrive(*drive);
  } else {
    SetBusFlags(route, BusOf(path));
    route.OsVersion = SystemOsVersion();
    route.TimeoutSeconds = 60;
  }
  if (!options.bus.empty()) SetBusFlags(route, options.bus);
  if (options.osVersion >= 0) route.OsVersion = options.osVersion;
  route.Buffered = options.buffered;
  return route;
}

std::string CliDriveBus(const std::string& path) {
  if (!options.bus.empty()) return options.bus;
  if (_HARD_DRIVE* drive = ScannedDrive(path)) return drive->BusName;
  return BusOf(path);
}

bool CliNvmeSelfTestRoute() {
#ifdef KESTREL_LINUX
  return true;  // the NVMe admin pass-through
#else
  return OS().HasNvmeSelfTestRoute();
#endif
}

bool CliDriveIsNvme(const std::string& path) {
  if (!options.bus.empty()) return options.bus == "NVMe";
  if (_HARD_DRIVE* drive = ScannedDrive(path)) return drive->BusName == "NVMe";
  return BusOf(path) == "NVMe";
}
