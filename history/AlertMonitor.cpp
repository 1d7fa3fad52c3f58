#include "history/AlertMonitor.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Hex(int64_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
  return text;
}

bool Quiet(int64_t lastRaised, int64_t now) {
  return lastRaised != INT64_MIN && now - lastRaised < kAlertQuietSeconds;
}

}  // namespace

void AlertMonitor::Emit(const DriveKey& key, AlertKind kind, bool recovered, int64_t now,
                        int64_t value, const std::string& text, std::vector<DriveAlert>& alerts) {
  const AlertKindInfo& info = AlertInfo(kind);
  DriveAlert alert;
  alert.kind = kind;
  alert.recovered = recovered;
  alert.drive = key;
  alert.utc = now;
  alert.eventId = recovered ? info.recoveryEventId : info.eventId;
  alert.severity = recovered ? AlertSeverity::Information : info.severity;
  alert.value = value;
  alert.text = drives_[key].title + ": " + text;
  alerts.push_back(std::move(alert));
}

void AlertMonitor::Condition(DriveState& drive, const DriveKey& key, AlertKind kind, bool holds,
                             int64_t now, int64_t value, const std::string& raisedText,
                             const std::string& clearedText, std::vector<DriveAlert>& alerts) {
  KindState& state = drive.kinds[static_cast<size_t>(kind)];
  if (holds && !state.announced && !Quiet(state.lastRaised, now)) {
    state.announced = true;
    state.lastRaised = now;
    Emit(key, kind, false, now, value, raisedText, alerts);
  } else if (!holds && state.announced) {
    state.announced = false;
    Emit(key, kind, true, now, value, clearedText, alerts);
  }
}

void AlertMonitor::Count(DriveState& drive, const DriveKey& key, AlertKind kind,
                         const std::optional<int64_t>& count, int64_t now, const char* what,
                         std::vector<DriveAlert>& alerts) {
  if (!count) return;
  KindState& state = drive.kinds[static_cast<size_t>(kind)];
  // The first count seen, or a lower one (another drive under the same name), is the base.
  if (!state.baseline || *count < *state.baseline) {
    state.baseline = count;
    return;
  }
  if (*count == *state.baseline || Quiet(state.lastRaised, now)) return;
  const std::string text = std::string(what) + " rose from " + std::to_string(*state.baseline) +
                           " to " + std::to_string(*count) + ".";
  state.baseline = count;
  state.lastRaised = now;
  Emit(key, kind, false, now, *count, text, alerts);
}

std::vector<DriveAlert> AlertMonitor::Observe(const AlertReading& reading) {
  std::vector<DriveAlert> alerts;
  DriveState& drive = drives_[reading.drive];
  drive.title = reading.title;
  const DriveKey& key = reading.drive;
  const HistorySample& sample = reading.sample;
  const int64_t now = sample.utc;

  if (const auto& life = sample[Measure::Life]) {
    const std::string is = "remaining life is " + std::to_string(*life) + " %";
    const size_t before = alerts.size();
    Condition(drive, key, AlertKind::LifeBelow20, *life < kLifeWarnPercent, now, *life,
              is + ", below 20 %.", is + ", no longer below 20 %.", alerts);
    const bool raised20 = alerts.size() > before && !alerts.back().recovered;
    Condition(drive, key, AlertKind::LifeBelow10, *life < kLifeCriticalPercent, now, *life,
              is + ", below 10 %.", is + ", no longer below 10 %.", alerts);
    const bool raised10 = alerts.size() > before + (raised20 ? 1 : 0) && !alerts.back().recovered;
    // A drive first seen below 10 % is told that once, not twice (the 20 % alert stands).
    if (raised20 && raised10) alerts.erase(alerts.begin() + static_cast<long>(before));
  }

  const auto& temperature = sample[Measure::Temperature];
  if (temperature && reading.redTemperature) {
    const bool red = *temperature >= *reading.redTemperature;
    if (!red)
      drive.redSince.reset();
    else if (!drive.redSince)
      drive.redSince = now;
    const bool held = red && now - *drive.redSince >= kTemperatureHoldSeconds;
    const std::string degrees = std::to_string(*temperature) + " degrees C";
    const std::string limit = std::to_string(*reading.redTemperature) + " degrees C";
    // While still red but not yet for 5 minutes, an announced alert stays (no recovery).
    if (held || !red)
      Condition(drive, key, AlertKind::TemperatureRed, held, now, *temperature,
                "temperature " + degrees + " has been at or above its red threshold of " + limit +
                    " for 5 minutes.",
                "temperature " + degrees + " is below its red threshold of " + limit + " again.",
                alerts);
  }

  if (const auto& warning = sample[Measure::CriticalWarning]) {
    KindState& state = drive.kinds[static_cast<size_t>(AlertKind::CriticalWarning)];
    // A bit that was not there when the alert was raised is news, even while it stands.
    if (state.announced && (*warning & ~state.baseline.value_or(0)) != 0 &&
        !Quiet(state.lastRaised, now))
      state.announced = false;
    Condition(drive, key, AlertKind::CriticalWarning, *warning != 0, now, *warning,
              "NVMe critical warning " + Hex(*warning) + ".", "NVMe critical warning cleared.",
              alerts);
    if (state.announced && state.lastRaised == now) state.baseline = *warning;
  }

  const auto& spare = sample[Measure::AvailableSpare];
  if (spare && reading.spareThreshold) {
    const std::string is = "available spare " + std::to_string(*spare) + " %";
    const std::string limit = "its threshold of " + std::to_string(*reading.spareThreshold) + " %";
    Condition(drive, key, AlertKind::SpareBelowThreshold, *spare < *reading.spareThreshold, now,
              *spare, is + " is below " + limit + ".", is + " is at or above " + limit + " again.",
              alerts);
  }

  Count(drive, key, AlertKind::MediaErrorsRose, sample[Measure::MediaErrors], now, "media errors",
        alerts);
  Count(drive, key, AlertKind::ReallocatedRose, sample[Measure::Reallocated], now,
        "reallocated sectors", alerts);
  Count(drive, key, AlertKind::PendingRose, sample[Measure::Pending], now, "pending sectors",
        alerts);
  return alerts;
}

std::vector<AlertMemory> AlertMonitor::Memory() const {
  std::vector<AlertMemory> memory;
  for (const auto& [key, drive] : drives_) {
    for (size_t i = 0; i < kAlertKindCount; ++i) {
      const KindState& state = drive.kinds[i];
      const AlertKind kind = static_cast<AlertKind>(i);
      const bool raisedOnce = state.lastRaised != INT64_MIN;
      if (kind != AlertKind::DriveMissing && !state.announced && !raisedOnce && !state.baseline)
        continue;
      memory.push_back({key, drive.title, kind, state.announced,
                        raisedOnce ? std::optional<int64_t>(state.lastRaised) : std::nullopt,
                        state.baseline});
    }
  }
  return memory;
}

void AlertMonitor::Remember(const std::vector<AlertMemory>& memory) {
  for (const AlertMemory& entry : memory) {
    if (entry.kind == AlertKind::Count) continue;
    DriveState& drive = drives_[entry.drive];
    drive.title = entry.title;
    KindState& state = drive.kinds[static_cast<size_t>(entry.kind)];
    state.announced = entry.announced;
    state.lastRaised = entry.lastRaised.value_or(INT64_MIN);
    state.baseline = entry.baseline;
  }
}

std::vector<DriveAlert> AlertMonitor::ObservePresent(int64_t nowUtc,
                                                     const std::vector<DriveKey>& present) {
  std::vector<DriveAlert> alerts;
  for (auto& [key, drive] : drives_) {
    const bool here = std::find(present.begin(), present.end(), key) != present.end();
    Condition(drive, key, AlertKind::DriveMissing, !here, nowUtc, here ? 1 : 0,
              "the drive is no longer present.", "the drive is present again.", alerts);
  }
  return alerts;
}
