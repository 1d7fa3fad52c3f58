#include "app/HistorySampling.h"

#include <windows.h>

#include <ctime>

#include "app/HistoryDatabase.h"
#include "app/MainForm.h"
#include "history/AlertEventLog.h"
#include "history/DriveSamples.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/StatusSample.h"

namespace {

// Texts (string table n): an alert raised, by kind (200 + the kind's index), and cleared.
constexpr int kRaisedText = 200;
constexpr int kClearedText[kAlertKindCount] = {209, 210, 211, 212, 213, 0, 0, 0, 214};
constexpr int kRaisedTitle = 215, kClearedTitle = 216;
constexpr int kHistoryOffText = 218, kHistoryRenewedText = 219;

std::string Formatted(std::string text, int64_t value) {
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

}  // namespace

int64_t UtcNow() { return static_cast<int64_t>(std::time(nullptr)); }

struct HistorySampling::LaneState {
  HistoryStore store;
  AlertMonitor monitor;
  AlertEventLog eventLog;
  std::vector<AlertMemory> kept;  // what the database holds of the monitor's memory
  std::string lockedPath;         // locked at start: opened at the next reading

  // Opens the store at `path`; `remember`: take up what the alerts were told in the last
  // run (not told again within their hour).
  HistoryOutcome OpenAt(const std::string& path, bool remember) {
    const HistoryOutcome outcome = store.Open(path);
    if (outcome == HistoryOutcome::Locked) {
      // Another program holds the file (the store is left closed): opened again at the
      // next reading.
      lockedPath = path;
      return outcome;
    }
    lockedPath.clear();
    if (outcome == HistoryOutcome::Ok && remember && store.LoadAlerts(kept) == HistoryOutcome::Ok)
      monitor.Remember(kept);
    return outcome;
  }

  // A store locked at start is tried again; this run's alerts already know better than
  // the last run's memory.
  void OpenIfLocked() {
    if (!lockedPath.empty()) OpenAt(lockedPath, false);
  }

  // The monitor's memory into the database when it changed, for the next start.
  void Keep() {
    std::vector<AlertMemory> memory = monitor.Memory();
    if (memory == kept || !store.IsOpen()) return;
    if (store.SaveAlerts(memory) == HistoryOutcome::Ok) kept = std::move(memory);
  }

  // Each alert into the Event Log, and the log.
  void Report(const std::vector<DriveAlert>& alerts, CommandLog& log) {
    for (const DriveAlert& alert : alerts) {
      DiskDevice::AddLog(log,
                         "Alert " + std::to_string(alert.eventId) + " (" +
                             AlertInfo(alert.kind).name + (alert.recovered ? ", cleared" : "") +
                             "): " + alert.text,
                         alert.recovered ? LogColour::White : LogColour::Yellow);
      if (!eventLog.Report(alert))
        DiskDevice::AddLog(log,
                           "The Event Log entry " + std::to_string(alert.eventId) +
                               " could not be written (error " +
                               std::to_string(os::GetLastError()) + ")",
                           LogColour::Red);
    }
  }

  std::string movedAside;  // the damaged file last told of

  // The store's notice, once per kind of failure, into the log; the text that says it to
  // the user (0: nothing to say).
  int Notice(CommandLog& log) {
    const std::optional<std::string> notice = store.TakeNotice();
    if (!notice) return 0;
    DiskDevice::AddLog(log, "History: " + *notice, LogColour::Red);
    if (store.CorruptCopy() == movedAside) return kHistoryOffText;
    movedAside = store.CorruptCopy();  // and a new file was started: the history goes on
    return kHistoryRenewedText;
  }
};

HistorySampling::HistorySampling(TfrmMainForm& window)
    : window_(window), lane_(std::make_shared<LaneState>()) {}

HistorySampling::~HistorySampling() = default;

void HistorySampling::Open(const std::string& programPath) {
  auto state = lane_;
  window_.Lanes().Post(DriveLanes::kHistory, [this, state,
                                              programPath](DriveContext& context) {
    const std::string path = HistoryDatabaseFor(programPath);
    HistoryOutcome outcome = HistoryOutcome::Unavailable;
    if (path.empty()) {
      DiskDevice::AddLog(context.log, "History: no place to keep it (LOCALAPPDATA is not set)",
                         LogColour::Red);
    } else {
      MakeHistoryFolder(path);  // %LOCALAPPDATA%\Kestrel
      outcome = state->OpenAt(path, true);
      if (outcome == HistoryOutcome::Ok)
        DiskDevice::AddLog(context.log,
                           "History: " + path + " (schema version " +
                               std::to_string(kHistorySchemaVersion) + ")",
                           LogColour::White);
    }
    const int notice = path.empty() ? kHistoryOffText : state->Notice(context.log);
    return DriveLanes::Done([this, path, notice] {
      path_ = path;
      window_.historyPage.databasePath = path;  // the graphs read what is written
      SayNotice(notice);
    });
  });
}

void HistorySampling::Record(const AlertReading& reading) {
  auto state = lane_;
  const bool alerts = alertsOn_;
  window_.Lanes().Post(DriveLanes::kHistory, [this, state, reading,
                                              alerts](DriveContext& context) {
    state->OpenIfLocked();
    if (state->store.IsOpen()) state->store.Write(reading.drive, reading.sample);
    std::vector<DriveAlert> raised;
    if (alerts) raised = state->monitor.Observe(reading);
    return Conclude(*state, raised, context.log);
  });
}

void HistorySampling::SampleDrives(const std::vector<_HARD_DRIVE>& drives) {
  for (const _HARD_DRIVE& drive : drives) {
    if (!window_.IsSupported(drive)) continue;
    window_.Lanes().Post(drive.DevicePath, [this, drive](DriveContext& context) {
      const DriveStatus status =
          ReadDriveStatus(context.device, context.log, drive, drive.PciBusNumber > 0);
      if (status.path == StatusPath::None) return DriveLanes::Done();
      const AlertReading reading = ReadingOfStatus(drive, status, UtcNow(), kHotCelsius);
      return DriveLanes::Done([this, reading] { Record(reading); });
    });
  }
}

void HistorySampling::DrivesPresent(const std::vector<_HARD_DRIVE>& drives) {
  if (!alertsOn_) return;
  std::vector<DriveKey> present;
  for (const _HARD_DRIVE& drive : drives) present.push_back(DriveKeyOf(drive, 0));
  auto state = lane_;
  window_.Lanes().Post(DriveLanes::kHistory, [this, state, present](DriveContext& context) {
    state->OpenIfLocked();
    return Conclude(*state, state->monitor.ObservePresent(UtcNow(), present), context.log);
  });
}

DriveLanes::Done HistorySampling::Conclude(LaneState& state, const std::vector<DriveAlert>& raised,
                                          CommandLog& log) {
  state.Report(raised, log);
  state.Keep();
  const int notice = state.Notice(log);
  return [this, raised, notice] {
    SayNotice(notice);
    Announce(raised);
  };
}

void HistorySampling::Announce(const std::vector<DriveAlert>& alerts) {
  for (const DriveAlert& alert : alerts) {
    const size_t kind = static_cast<size_t>(alert.kind);
    const int text = alert.recovered ? kClearedText[kind] : kRaisedText + static_cast<int>(kind);
    if (text == 0) continue;
    const std::string drive = alert.drive.model + " (" + alert.drive.serial + ")";
    using Icon = ui::TTrayIcon::BalloonIcon;
    const Icon icon = alert.severity == AlertSeverity::Error     ? Icon::Error
                      : alert.severity == AlertSeverity::Warning ? Icon::Warning
                                                                 : Icon::Info;
    Show({window_.Text(alert.recovered ? kClearedTitle : kRaisedTitle),
          drive + "\n" + Formatted(window_.Text(text), alert.value), icon});
  }
}

void HistorySampling::SayNotice(int text) {
  if (text == 0) return;
  Show({"Kestrel", window_.Text(text), ui::TTrayIcon::BalloonIcon::Info});
}

void HistorySampling::Show(const Balloon& balloon) {
  if (!window_.RzTrayIcon1.Enabled) {
    heldBack_.push_back(balloon);
    return;
  }
  window_.RzTrayIcon1.ShowBalloon(balloon.title, balloon.text, balloon.icon);
}

void HistorySampling::TrayReady() {
  while (!heldBack_.empty()) {
    Show(heldBack_.front());
    heldBack_.pop_front();
  }
}
