// The drive alerts' rules, apart from the window and the clock: the caller hands in each
// reading with its time and gets the alerts to raise or clear. At most one alert per drive
// and kind per hour; a condition that clears gets a recovery entry (the counts that rose do
// not clear). A condition still there when its hour of silence ends is raised then.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/AlertKinds.h"
#include "history/HistoryRecords.h"

constexpr int64_t kAlertQuietSeconds = 3600;         // per drive and kind
constexpr int64_t kTemperatureHoldSeconds = 5 * 60;  // at the red threshold before it counts
constexpr int64_t kLifeWarnPercent = 20;
constexpr int64_t kLifeCriticalPercent = 10;

// One drive's values at one time (sample.utc), and its limits.
struct AlertReading {
  DriveKey drive;
  std::string title;  // how the texts name the drive: model and serial number
  HistorySample sample;
  std::optional<int64_t> redTemperature;  // degrees C at which the drive's temperature is red
  std::optional<int64_t> spareThreshold;  // NVMe: the available spare's threshold in percent
};

struct DriveAlert {
  AlertKind kind = AlertKind::Count;
  bool recovered = false;
  DriveKey drive;
  int64_t utc = 0;
  uint32_t eventId = 0;
  AlertSeverity severity = AlertSeverity::Information;
  int64_t value = 0;  // what raised or cleared it (percent, degrees, bits, count)
  std::string text;   // English, for the Event Log
};

// What the monitor remembers of one drive and kind, kept across runs so that a restart
// neither raises again an alert of the same hour nor forgets a drive it has seen.
struct AlertMemory {
  DriveKey drive;
  std::string title;
  AlertKind kind = AlertKind::DriveMissing;
  bool announced = false;              // raised and not cleared since
  std::optional<int64_t> lastRaised;   // when it was last raised
  std::optional<int64_t> baseline;     // counts: the last count announced; warning: its bits

  bool operator==(const AlertMemory& other) const {
    return drive == other.drive && title == other.title && kind == other.kind &&
           announced == other.announced && lastRaised == other.lastRaised &&
           baseline == other.baseline;
  }
};

class AlertMonitor {
 public:
  // Every drive seen (its drive-missing kind, always) and each kind with something to
  // remember, drive by drive in the order of AlertKind.
  std::vector<AlertMemory> Memory() const;
  // Takes up what an earlier run remembered (before the first reading of this run). The
  // temperature's 5 minutes start again: they are of one run.
  void Remember(const std::vector<AlertMemory>& memory);

  // The alerts one reading raises or clears, in the order of AlertKind.
  std::vector<DriveAlert> Observe(const AlertReading& reading);
  // After a scan, with the drives present now: a drive seen before and absent is missing,
  // one that is back clears that.
  std::vector<DriveAlert> ObservePresent(int64_t nowUtc, const std::vector<DriveKey>& present);

 private:
  struct KindState {
    bool announced = false;  // raised and not cleared since
    int64_t lastRaised = INT64_MIN;
    std::optional<int64_t> baseline;  // counts: the last count announced; warning: its bits
  };
  struct DriveState {
    std::string title;
    std::array<KindState, kAlertKindCount> kinds;
    std::optional<int64_t> redSince;  // first reading at the red threshold in the current run
  };

  // A condition that holds or not: raised when it holds, unannounced and its hour has
  // passed; cleared when it no longer holds and was announced.
  void Condition(DriveState& drive, const DriveKey& key, AlertKind kind, bool holds, int64_t now,
                 int64_t value, const std::string& raisedText, const std::string& clearedText,
                 std::vector<DriveAlert>& alerts);
  // A count: raised when above the last count announced and its hour has passed.
  void Count(DriveState& drive, const DriveKey& key, AlertKind kind,
             const std::optional<int64_t>& count, int64_t now, const char* what,
             std::vector<DriveAlert>& alerts);
  void Emit(const DriveKey& key, AlertKind kind, bool recovered, int64_t now, int64_t value,
            const std::string& text, std::vector<DriveAlert>& alerts);

  std::map<DriveKey, DriveState> drives_;
};
