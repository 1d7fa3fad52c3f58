// kestrel-cli metrics: every drive's health in the Prometheus text format, for a fleet's
// monitoring. Names follow Prometheus' conventions (base units, _celsius, _ratio,
// _bytes_total, _seconds_total) and the S.M.A.R.T. exporters' labels (attribute_id,
// attribute_name). A drive whose reads fail is reported with kestrel_drive_read_success 0,
// never left out. --textfile DIR writes DIR/kestrel.prom through a temporary file renamed
// over it, so that a textfile collector never reads half a file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/CliCommands.h"
#include "cli/PrometheusText.h"
#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/ModelFamilies.h"
#include "platform/os.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr uint64_t kNoRawValue = 0xFFFFFFFFFFFFull;  // all 48 bits: the drive gives none
constexpr uint8_t kPowerOnHours = 0x09, kWearCount = 0xAD, kTemperature = 0xC2;

// The metric families, in the order of the output: name, type and help text.
struct FamilyRow {
  const char* name;
  const char* type;
  const char* help;
};
constexpr FamilyRow kFamilies[] = {
    {"kestrel_drive_info", "gauge",
     "A drive of the machine (always 1): model, serial, firmware, bus and device path."},
    {"kestrel_drive_read_success", "gauge",
     "Whether the drive's health could be read (1) or not (0)."},
    {"kestrel_drive_temperature_celsius", "gauge",
     "The drive's temperature."},
    {"kestrel_drive_life_remaining_ratio", "gauge",
     "The drive's remaining rated life, 1 when new, 0 when used up."},
    {"kestrel_drive_power_on_seconds_total", "counter",
     "Time the drive has been powered on."},
    {"kestrel_drive_read_bytes_total", "counter",
     "Bytes the host has read from the drive."},
    {"kestrel_drive_written_bytes_total", "counter",
     "Bytes the host has written to the drive."},
    {"kestrel_drive_media_errors_total", "counter",
     "Unrecovered data integrity errors the drive has seen."},
    {"kestrel_nvme_critical_warning", "gauge",
     "The NVMe health log's critical warning bits (0: none)."},
    {"kestrel_nvme_available_spare_ratio", "gauge",
     "The NVMe drive's remaining spare capacity."},
    {"kestrel_nvme_available_spare_threshold_ratio", "gauge",
     "The spare capacity below which the NVMe drive warns."},
    {"kestrel_smart_attribute_raw", "gauge",
     "A S.M.A.R.T. attribute's raw value (48 bits, as the drive gives it)."},
    {"kestrel_smart_attribute_value", "gauge",
     "A S.M.A.R.T. attribute's normalised value."},
};

void DeclareFamilies(PrometheusText& out) {
  for (const FamilyRow& family : kFamilies) out.Family(family.name, family.type, family.help);
}

double Counter(const nlohmann::ordered_json& text) {
  return std::stod(text.get<std::string>());  // the JSON gives 128-bit counters as text
}

// The NVMe health log's figures, from the same values `smart --json` prints.
bool NvmeFigures(PrometheusText& out, const PrometheusLabels& device, const CliStep& smart) {
  if (smart.result != Result::Pass) return false;
  const auto& h = smart.values["health"];
  const int kelvin = h["temperatureKelvin"];
  if (kelvin != 0) out.Sample("kestrel_drive_temperature_celsius", device, NvmeCelsius(kelvin));
  // Percentage used may pass 100: no life is left then.
  const int used = h["percentageUsed"];
  out.Sample("kestrel_drive_life_remaining_ratio", device, std::clamp(100 - used, 0, 100) / 100.0);
  out.Sample("kestrel_drive_power_on_seconds_total", device, Counter(h["powerOnHours"]) * 3600);
  out.Sample("kestrel_drive_read_bytes_total", device,
             Counter(h["dataUnitsRead"]) * static_cast<double>(kNvmeDataUnitBytes));
  out.Sample("kestrel_drive_written_bytes_total", device,
             Counter(h["dataUnitsWritten"]) * static_cast<double>(kNvmeDataUnitBytes));
  out.Sample("kestrel_drive_media_errors_total", device, Counter(h["mediaErrors"]));
  out.Sample("kestrel_nvme_critical_warning", device, h["criticalWarning"].get<int>());
  out.Sample("kestrel_nvme_available_spare_ratio", device, h["availableSpare"].get<int>() / 100.0);
  out.Sample("kestrel_nvme_available_spare_threshold_ratio", device,
             h["availableSpareThreshold"].get<int>() / 100.0);
  return true;
}

// An ATA drive's attributes, and its remaining life: the reserved space where the drive
// answers the maker's command for it (as the support report reads it), else the wear count
// of the families whose health the window takes from it.
bool AtaFigures(PrometheusText& out, const PrometheusLabels& device, const CliStep& smart,
                const _HARD_DRIVE& drive) {
  if (smart.result != Result::Pass) return false;
  int64_t wearCount = -1;
  for (const auto& attribute : smart.values["attributes"]) {
    const int id = attribute["id"];
    const uint64_t raw = attribute["raw"];
    PrometheusLabels labels = device;
    labels.push_back({"attribute_id", std::to_string(id)});
    labels.push_back({"attribute_name", attribute["name"].get<std::string>()});
    out.Sample("kestrel_smart_attribute_value", labels, attribute["current"].get<int>());
    if (raw == kNoRawValue) continue;
    out.Sample("kestrel_smart_attribute_raw", labels, static_cast<double>(raw));
    if (id == kTemperature) out.Sample("kestrel_drive_temperature_celsius", device, raw & 0xFF);
    if (id == kPowerOnHours)
      out.Sample("kestrel_drive_power_on_seconds_total", device, (raw & 0xFFFFFFFF) * 3600.0);
    if (id == kWearCount) wearCount = static_cast<int64_t>(raw);
  }
  DiskDevice disk;
  CommandLog log;
  _COMMAND_ROUTE route = CliRouteFor(drive.DevicePath);
  uint32_t reserved = 0;
  int remaining = 0;
  if (disk.GetAvailableReservedSpace(drive.DevicePath, log, route, reserved) == Result::Pass)
    remaining = static_cast<int>(reserved);
  else if (AnswersForModel(drive.Identify.model).attributeHealth && wearCount >= 0)
    remaining = RemainingLifeFromWearCount(wearCount);
  else
    return true;  // neither read: no figure rather than a made-up one
  out.Sample("kestrel_drive_life_remaining_ratio", device, std::clamp(remaining, 0, 100) / 100.0);
  return true;
}

// A drive the scan did not list, named by its path: its bus and identify texts.
_HARD_DRIVE DriveAt(const std::string& path) {
  _HARD_DRIVE drive;
  drive.DevicePath = drive.PhysicalDrivePath = path;
  drive.BusName = CliDriveBus(path);
  const CliStep identify = IdentifyStep(path);
  const auto& values = identify.values;
  const auto* table = values.contains("nvme")    ? &values["nvme"]
                      : values.contains("table") ? &values["table"]
                                                 : nullptr;
  if (table) {
    drive.Model = drive.Identify.model = (*table)["model"].get<std::string>();
    drive.SerialNumber = (*table)["serialNumber"].get<std::string>();
    drive.FirmwareRevision = (*table)["firmwareRevision"].get<std::string>();
  }
  return drive;
}

// The drives to report: the scan's; where the scan lists none (a system whose device tree
// the program cannot walk, as on Linux), every \\.\PhysicalDriveN up to the first that
// does not exist, so that no drive goes unreported.
std::vector<_HARD_DRIVE> MetricsDrives() {
  CliScan scan = ScanMachine(false);
  if (!scan.drives.empty()) return std::move(scan.drives);
  std::vector<_HARD_DRIVE> drives;
  for (int n = 0; n < 64; ++n) {
    const std::string path = "\\\\.\\PhysicalDrive" + std::to_string(n);
    HANDLE handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
    if (handle == INVALID_HANDLE_VALUE && os::GetLastError() == ERROR_FILE_NOT_FOUND) break;
    if (handle != INVALID_HANDLE_VALUE) os::CloseHandle(handle);
    drives.push_back(DriveAt(path));  // one that exists but does not open is reported too
  }
  return drives;
}

std::string MetricsText() {
  PrometheusText out;
  DeclareFamilies(out);
  for (const _HARD_DRIVE& drive : MetricsDrives()) {
    const PrometheusLabels device = {{"device", MetricsDeviceName(drive)}};
    out.Sample("kestrel_drive_info",
               {device[0],
                {"model", TrimBlanks(drive.Model)},
                {"serial", TrimBlanks(drive.SerialNumber)},
                {"firmware", TrimBlanks(drive.FirmwareRevision)},
                {"bus", drive.BusName}},
               1);
    const CliStep smart = SmartStep(drive.DevicePath);
    const bool read = CliDriveIsNvme(drive.DevicePath) ? NvmeFigures(out, device, smart)
                                                       : AtaFigures(out, device, smart, drive);
    out.Sample("kestrel_drive_read_success", device, read ? 1 : 0);
  }
  return out.Text();
}

bool WriteAll(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = file && std::fclose(file) == 0;
  return written && closed;
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

bool MoveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// DIR/kestrel.prom, written beside it under a name the collector skips (it reads *.prom
// only), then renamed over it.
int WriteTextfile(const std::string& folder, const std::string& text) {
  const std::string target = folder + "/kestrel.prom";
  const std::string temporary = folder + "/.kestrel.prom." + std::to_string(ProcessId()) + ".tmp";
  if (!WriteAll(temporary, text) || !MoveOver(temporary, target)) {
    std::fprintf(stderr, "kestrel-cli: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

std::string MetricsDeviceName(const _HARD_DRIVE& drive) {
  return drive.PhysicalDrivePath.empty() ? drive.DevicePath : drive.PhysicalDrivePath;
}

int RunMetrics(const CliArgs& args) {
  const bool toFolder = args.size() == 2 && args[0] == "--textfile" && !args[1].empty();
  if (!args.empty() && !toFolder) {
    std::fprintf(stderr, "usage: kestrel-cli metrics [--textfile DIR]\n");
    return 2;
  }
  const std::string text = MetricsText();
  if (toFolder) return WriteTextfile(args[1], text);
  std::fputs(text.c_str(), stdout);
  return 0;
}
