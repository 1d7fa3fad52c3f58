#include "history/DriveSamples.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A 128-bit counter in a 64-bit column: counts past 2^63 stay at the largest value.
int64_t Clamped(const NvmeCounter& counter) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return counter.high != 0 || counter.low > kMax ? static_cast<int64_t>(kMax)
                                                 : static_cast<int64_t>(counter.low);
}

int64_t Bytes(const NvmeCounter& units) {
  const double bytes = NvmeCounterValue(units) * static_cast<double>(kNvmeDataUnitBytes);
  return bytes >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(bytes);
}

}  // namespace

DriveKey DriveKeyOf(const _HARD_DRIVE& drive, uint32_t nvmeNamespace) {
  return {Trimmed(drive.Model), Trimmed(drive.SerialNumber), nvmeNamespace};
}

HistorySample NvmeSampleOf(const _NVME_HEALTH& health, int64_t utc) {
  HistorySample sample;
  sample.utc = utc;
  if (health.temperatureKelvin != 0)
    sample[Measure::Temperature] = NvmeCelsius(health.temperatureKelvin);
  // Percentage used may pass 100; the remaining life does not go below 0.
  sample[Measure::Life] = health.percentageUsed >= 100 ? 0 : 100 - health.percentageUsed;
  sample[Measure::PowerOnHours] = Clamped(health.powerOnHours);
  sample[Measure::HostBytesRead] = Bytes(health.dataUnitsRead);
  sample[Measure::HostBytesWritten] = Bytes(health.dataUnitsWritten);
  sample[Measure::MediaErrors] = Clamped(health.mediaErrors);
  sample[Measure::CriticalWarning] = health.criticalWarning;
  sample[Measure::AvailableSpare] = health.availableSpare;
  const auto counter = [](const NvmeCounter& c) { return static_cast<uint64_t>(Clamped(c)); };
  sample.raw = {
      {"critical_warning", health.criticalWarning},
      {"temperature_kelvin", health.temperatureKelvin},
      {"available_spare", health.availableSpare},
      {"spare_threshold", health.spareThreshold},
      {"percentage_used", health.percentageUsed},
      {"data_units_read", counter(health.dataUnitsRead)},
      {"data_units_written", counter(health.dataUnitsWritten)},
      {"host_read_commands", counter(health.hostReadCommands)},
      {"host_write_commands", counter(health.hostWriteCommands)},
      {"controller_busy_minutes", counter(health.controllerBusyMinutes)},
      {"power_cycles", counter(health.powerCycles)},
      {"power_on_hours", counter(health.powerOnHours)},
      {"unsafe_shutdowns", counter(health.unsafeShutdowns)},
      {"media_errors", counter(health.mediaErrors)},
      {"error_log_entries", counter(health.errorLogEntries)},
      {"warning_temperature_minutes", health.warningTemperatureMinutes},
      {"critical_temperature_minutes", health.criticalTemperatureMinutes},
  };
  for (int i = 0; i < 8; ++i)
    if (health.sensorKelvin[i] != 0)
      sample.raw.push_back({"sensor" + std::to_string(i + 1) + "_kelvin", health.sensorKelvin[i]});
  return sample;
}

std::vector<RawField> RawFieldsOfSmart(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes) {
  std::vector<RawField> fields;
  for (const auto& attribute : attributes) {
    char id[3];
    std::snprintf(id, sizeof id, "%02X", attribute.idNumber);
    fields.push_back({id, attribute.raw48});
  }
  return fields;
}
