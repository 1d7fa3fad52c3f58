// What the health history keeps: drives by identity, and their samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A drive as the history knows it: by what the drive says of itself, never by its path or
// letter, which change between starts. NVMe drives add the namespace, as one controller's
// namespaces share its model and serial number.
struct DriveKey {
  std::string model;
  std::string serial;
  uint32_t nvmeNamespace = 0;  // 0: not an NVMe namespace

  bool operator==(const DriveKey& other) const {
    return model == other.model && serial == other.serial && nvmeNamespace == other.nvmeNamespace;
  }
  bool operator<(const DriveKey& other) const;
};

// The values a sample may carry, one column each. The table of their names is in
// HistoryMeasures.cpp; the order here is the order there.
enum class Measure {
  Temperature,  // degrees Celsius
  Life,         // remaining life in percent
  PowerOnHours,
  HostBytesRead,
  HostBytesWritten,
  MediaErrors,
  Reallocated,      // reallocated sectors
  Pending,          // pending sectors
  CriticalWarning,  // the NVMe critical warning byte
  AvailableSpare,   // NVMe available spare in percent
  Count
};
constexpr size_t kMeasureCount = static_cast<size_t>(Measure::Count);

// One raw value as the drive gave it: an ATA attribute by its ID in two hex digits ("C5"),
// an NVMe health-log field by its name ("unsafe_shutdowns").
struct RawField {
  std::string name;
  uint64_t value = 0;
  bool operator==(const RawField& other) const {
    return name == other.name && value == other.value;
  }
};

struct HistorySample {
  int64_t utc = 0;                                           // seconds since 1970-01-01 00:00 UTC
  std::array<std::optional<int64_t>, kMeasureCount> values;  // empty: the drive has no such value
  std::vector<RawField> raw;

  std::optional<int64_t>& operator[](Measure m) { return values[static_cast<size_t>(m)]; }
  const std::optional<int64_t>& operator[](Measure m) const {
    return values[static_cast<size_t>(m)];
  }
};

// A row read back: a sample (span 0), or the summary of an hour (3600) or a day (86400)
// after the retention has compacted older samples.
struct HistoryRow {
  DriveKey drive;
  int64_t utc = 0;    // the sample's time, or the start of the hour or day
  int64_t span = 0;   // seconds the row covers
  int64_t count = 1;  // samples summarised
  std::array<std::optional<int64_t>, kMeasureCount> last, min,
      max;                    // min = max = last for a sample
  std::vector<RawField> raw;  // of the last sample
};
