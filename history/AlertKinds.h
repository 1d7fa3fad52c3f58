// The kinds of drive alert and their Windows Event Log IDs. The IDs are part of what the
// program promises (administrators filter on them): never renumber, only add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class AlertKind {
  LifeBelow20,          // remaining life fell below 20 %
  LifeBelow10,          // remaining life fell below 10 %
  TemperatureRed,       // at or above the red threshold for 5 minutes
  CriticalWarning,      // the NVMe critical warning byte got a bit
  SpareBelowThreshold,  // NVMe available spare below the drive's threshold
  MediaErrorsRose,      // the media-error count rose
  ReallocatedRose,      // the reallocated-sector count rose
  PendingRose,          // the pending-sector count rose
  DriveMissing,         // a drive seen before is gone
  Count
};
constexpr size_t kAlertKindCount = static_cast<size_t>(AlertKind::Count);

// Event types, as the Event Log has them (EVENTLOG_*_TYPE).
enum class AlertSeverity : uint16_t { Error = 0x0001, Warning = 0x0002, Information = 0x0004 };

struct AlertKindInfo {
  AlertKind kind;
  const char* name;          // "life-below-20": logs, tests, kestrel-cli
  uint32_t eventId;          // when it is raised
  uint32_t recoveryEventId;  // when it clears; 0: a count that rose does not clear
  AlertSeverity severity;
};

const AlertKindInfo& AlertInfo(AlertKind kind);
// The kind of a name ("life-below-20"); empty for a name no kind has.
std::optional<AlertKind> AlertKindNamed(const std::string& name);
