// The window's side of the health history: the store on its own lane (DriveLanes::kHistory,
// where every database call runs, as SQLite may wait on a lock), a sample of each status
// read handed to it, every maker's drive sampled at start and hourly, and the alerts that
// the samples and the drive list raise or clear: a tray balloon and an Event Log entry each.
// A store that fails leaves the window working without history, and says so once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/DriveLanes.h"
#include "disklib/discovery/DriveStatusRead.h"
#include "disklib/discovery/HardDrive.h"
#include "history/AlertMonitor.h"
#include "ui/TrayIcon.h"

class TfrmMainForm;

class HistorySampling {
 public:
  explicit HistorySampling(TfrmMainForm& window);
  ~HistorySampling();

  // Opens the store on the history lane, at its place for the program at `programPath`:
  // %LOCALAPPDATA%\Kestrel\history.db, or beside a portable program whose folder can be
  // written.
  void Open(const std::string& programPath);
  // A drive's status read on its lane: the sample is written and the alerts announced.
  void Record(const AlertReading& reading);
  // Reads the status of each of the maker's drives in `drives` on its own lane and records
  // it (at start for the drives the window does not show, and hourly for all).
  void SampleDrives(const std::vector<_HARD_DRIVE>& drives);
  // The drives a complete scan found: one sampled before and now missing raises its alert.
  void DrivesPresent(const std::vector<_HARD_DRIVE>& drives);
  // The tray icon is there: balloons held back until then are shown.
  void TrayReady();

  bool AlertsOn() const { return alertsOn_; }
  void SetAlertsOn(bool on) { alertsOn_ = on; }
  // Where the store is (empty until the history lane has opened it, or when there is
  // nowhere to keep it).
  const std::string& DatabasePath() const { return path_; }

 private:
  struct LaneState;  // lives on the history lane; touched only there
  struct Balloon {
    std::string title, text;
    ui::TTrayIcon::BalloonIcon icon;
  };
  // On the history lane, after a reading: its alerts into the Event Log, the monitor's
  // memory kept, the store's notice taken; returns what the window then says and shows.
  DriveLanes::Done Conclude(LaneState& state, const std::vector<DriveAlert>& raised,
                            CommandLog& log);
  // On the window thread: what the history lane found, said and shown.
  void Announce(const std::vector<DriveAlert>& alerts);
  // Text `text` of the string table in a balloon (0: nothing).
  void SayNotice(int text);
  void Show(const Balloon& balloon);

  TfrmMainForm& window_;
  std::shared_ptr<LaneState> lane_;
  std::string path_;
  bool alertsOn_ = true;
  std::deque<Balloon> heldBack_;  // before the tray icon was there
};

// Seconds since 1970 UTC, now.
int64_t UtcNow();
