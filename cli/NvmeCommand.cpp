// identify and smart on an NVMe disk: the controller's and the namespace's identify pages,
// and the SMART / Health Information log, one line per field with its unit.
#include <cstdio>
#include <iterator>
#include <string>

#include "cli/CliCommands.h"
#include "disklib/device/DiskDevice.h"

namespace {

// A reading of 0 K is shown as not reported rather than converted; any other value shows the
// Celsius figure from NvmeCelsius followed by the raw kelvin, so 318 prints as that Celsius figure
// and then "(318 K)".
std::string Celsius(uint16_t kelvin) {
  return kelvin == 0 ? "not reported"
                     : std::to_string(NvmeCelsius(kelvin)) + " C (" + std::to_string(kelvin) + " K)";
}

// Short alias so each SMART line reads as one call per field; the text is the counter's decimal
// value, with every digit.
std::string Text(const NvmeCounter& counter) { return NvmeCounterText(counter); }

// Data units as their count and in bytes (x 512 000), the bytes in the largest decimal unit
// that leaves at least 1 (GB up to QB, 10^30: a 128-bit count of units is below 10^15 QB).
std::string DataUnits(const NvmeCounter& units) {
  // GB is the smallest unit and QB the largest: a count of 1000 units is 0.512 GB and prints as
  // "0.5 GB", never in MB.
  static const char* const kUnits[] = {"GB", "TB", "PB", "EB", "ZB", "YB", "RB", "QB"};
  // The count passes through a double, so the bracketed figure is rounded while the leading count
  // from Text keeps every digit.
  double figure = NvmeCounterValue(units) * static_cast<double>(kNvmeDataUnitBytes) / 1e9;
  size_t unit = 0;
  // Divides by 1000 while the figure is at least 1000 and a larger unit remains: 2,000,000 units
  // are 1,024,000 GB, then 1024 TB, then 1.024 PB, printed as "1.0 PB".
  while (figure >= 1000 && unit + 1 < std::size(kUnits)) {
    figure /= 1000;
    ++unit;
  }
  char bytes[64];
  std::snprintf(bytes, sizeof bytes, "%.1f %s", figure, kUnits[unit]);
  return Text(units) + " units of 512000 bytes (" + bytes + ")";
}

// Every counter of the health log is 128 bits wide: always its decimal text.
nlohmann::ordered_json Number(const NvmeCounter& counter) { return NvmeCounterText(counter); }

}  // namespace

// Reads the controller page first, and if that fails the step returns with only that log. The
// namespace page is read into its own log and then appended, so the controller's commands stay
// first.
CliStep NvmeIdentifyStep(const std::string& path) {
  DiskDevice device;
  CliStep step{"identify"};
  _NVME_CONTROLLER c;
  step.result = device.NvmeIdentifyController(path, step.log, c);
  if (step.result != Result::Pass) return step;
  CommandLog namespaceLog;
  _NVME_NAMESPACE n;
  const ResultCode namespaceResult = device.NvmeIdentifyNamespace(path, namespaceLog, n);
  step.log.insert(step.log.end(), namespaceLog.begin(), namespaceLog.end());
  // A namespace failure becomes the step's result, yet the controller lines and table below are
  // still filled.
  step.result = namespaceResult;
  step.lines = {"Model : " + c.model,
                "Serial Number : " + c.serialNumber,
                "Firmware Revision : " + c.firmwareRevision,
                "PCI Vendor ID : " + std::to_string(c.pciVendorId),
                "Warning Temperature : " + Celsius(c.warningTemperatureKelvin),
                "Critical Temperature : " + Celsius(c.criticalTemperatureKelvin),
                "Namespaces : " + std::to_string(c.namespaceCount)};
  // The JSON keeps temperatures in kelvin as read, 0 included, while the text lines convert them;
  // the 128-bit capacity goes in as decimal text.
  nlohmann::ordered_json table = {{"model", c.model},
                                  {"serialNumber", c.serialNumber},
                                  {"firmwareRevision", c.firmwareRevision},
                                  {"pciVendorId", c.pciVendorId},
                                  {"warningTemperatureKelvin", c.warningTemperatureKelvin},
                                  {"criticalTemperatureKelvin", c.criticalTemperatureKelvin},
                                  {"totalCapacityBytes", Number(c.totalCapacityBytes)},
                                  {"namespaceCount", c.namespaceCount}};
  // The namespace line and JSON object are added only when the namespace page was read.
  if (namespaceResult == Result::Pass) {
    step.lines.push_back("Namespace " + std::to_string(n.namespaceId) + " Size : " +
                         std::to_string(n.sizeBlocks) + " blocks of " +
                         std::to_string(n.blockBytes) + " bytes (" +
                         std::to_string(n.totalBytes) + " bytes)");
    table["namespace"] = {{"namespaceId", n.namespaceId},
                          {"sizeBlocks", CounterJson(n.sizeBlocks)},
                          {"capacityBlocks", CounterJson(n.capacityBlocks)},
                          {"usedBlocks", CounterJson(n.usedBlocks)},
                          {"blockBytes", n.blockBytes},
                          {"totalBytes", CounterJson(n.totalBytes)}};
  }
  step.values["nvme"] = table;
  return step;
}

// Fails fast on the health log read: on anything but Pass only the result and the log are
// returned.
CliStep NvmeSmartStep(const std::string& path) {
  DiskDevice device;
  CliStep step{"smart"};
  _NVME_HEALTH h;
  step.result = device.NvmeHealthLog(path, step.log, h);
  if (step.result != Result::Pass) return step;
  char warning[8];
  // Two hex digits, so a warning byte of 4 prints as 0x04.
  std::snprintf(warning, sizeof warning, "0x%02X", h.criticalWarning);
  step.lines = {
      std::string("Critical Warning : ") + warning,
      "Composite Temperature : " + Celsius(h.temperatureKelvin),
      "Available Spare : " + std::to_string(h.availableSpare) + " %",
      "Available Spare Threshold : " + std::to_string(h.spareThreshold) + " %",
      "Percentage Used : " + std::to_string(h.percentageUsed) + " %",
      "Data Units Read : " + DataUnits(h.dataUnitsRead),
      "Data Units Written : " + DataUnits(h.dataUnitsWritten),
      "Host Read Commands : " + Text(h.hostReadCommands),
      "Host Write Commands : " + Text(h.hostWriteCommands),
      "Controller Busy Time : " + Text(h.controllerBusyMinutes) + " minutes",
      "Power Cycles : " + Text(h.powerCycles),
      "Power On Hours : " + Text(h.powerOnHours) + " hours",
      "Unsafe Shutdowns : " + Text(h.unsafeShutdowns),
      "Media and Data Integrity Errors : " + Text(h.mediaErrors),
      "Error Information Log Entries : " + Text(h.errorLogEntries),
      "Warning Temperature Time : " + std::to_string(h.warningTemperatureMinutes) + " minutes",
      "Critical Temperature Time : " + std::to_string(h.criticalTemperatureMinutes) + " minutes"};
  nlohmann::ordered_json sensors = nlohmann::ordered_json::array();
  // Eight sensor slots. A slot reading 0 counts as absent and is skipped in both the text and the
  // JSON, so a drive that reports no sensors gets an empty sensors array. Sensors are numbered
  // from 1.
  for (int i = 0; i < 8; ++i)
    if (h.sensorKelvin[i] != 0) {
      step.lines.push_back("Temperature Sensor " + std::to_string(i + 1) + " : " +
                           Celsius(h.sensorKelvin[i]));
      sensors.push_back({{"sensor", i + 1}, {"kelvin", h.sensorKelvin[i]}});
    }
  // The 128-bit counters go through Number as decimal text; the other fields stay plain JSON
  // numbers.
  step.values["health"] = {
      {"criticalWarning", h.criticalWarning},
      {"temperatureKelvin", h.temperatureKelvin},
      {"availableSpare", h.availableSpare},
      {"availableSpareThreshold", h.spareThreshold},
      {"percentageUsed", h.percentageUsed},
      {"dataUnitsRead", Number(h.dataUnitsRead)},
      {"dataUnitsWritten", Number(h.dataUnitsWritten)},
      {"hostReadCommands", Number(h.hostReadCommands)},
      {"hostWriteCommands", Number(h.hostWriteCommands)},
      {"controllerBusyMinutes", Number(h.controllerBusyMinutes)},
      {"powerCycles", Number(h.powerCycles)},
      {"powerOnHours", Number(h.powerOnHours)},
      {"unsafeShutdowns", Number(h.unsafeShutdowns)},
      {"mediaErrors", Number(h.mediaErrors)},
      {"errorLogEntries", Number(h.errorLogEntries)},
      {"warningTemperatureMinutes", h.warningTemperatureMinutes},
      {"criticalTemperatureMinutes", h.criticalTemperatureMinutes},
      {"sensors", sensors}};
  return step;
}
