// The diagnostic read/write scan of the chosen drive: SpeedTestDll.dll from the program's
// folder runs the test on the drive's first volume in the background; the scan polls it every
// 1.5 s and draws the read phase (progress 0 to 50) and the write phase (50 to 100) on its two
// rings.
#pragma once

#include <windows.h>

#include <string>

#include "app/maintenance/ActionWindow.h"
#include "maintenance/DriveTarget.h"
#include "speedtest/SpeedTestStatus.h"
#include "ui/CircularProgress.h"
#include "ui/Label.h"
#include "ui/Timer.h"

class DiagnosticScan {
 public:
  // The controls of the scan's page that it drives.
  struct Controls {
    ui::TLabel* click = nullptr;    // the button's click area: Tag 1 while a scan runs (Cancel)
    ui::TLabel* caption = nullptr;  // the button's caption
    ui::TCircularProgress *read = nullptr, *write = nullptr;  // the two phases' rings
    ui::TLabel *readSpeed = nullptr, *writeSpeed = nullptr;   // the speeds inside the rings
    ui::TLabel *readState = nullptr, *writeState = nullptr;   // "SCANNING", "PASS", ...
  };

  // `programFolder` holds the library (with a trailing backslash).
  DiagnosticScan(ActionWindow& window, const std::string& programFolder);
  DiagnosticScan(const DiagnosticScan&) = delete;
  DiagnosticScan& operator=(const DiagnosticScan&) = delete;

  // The scan button: starts a scan of the chosen drive, or cancels the one running.
  void Click();
  // One poll of the running test (`timer`'s tick).
  void Poll();
  // Stops a running test and lets its library go: a test never outlives the window, nor
  // leaves its file behind.
  void Stop();

  Controls controls;
  ui::TTimer timer{1500, false};  // polls the running test
  HMODULE library = nullptr;      // the loaded speed-test library; an instance serves one test
  DriveTarget target;             // the scanned drive, as found right before its test started

 private:
  // The library loaded and started on `volumeRoot`: 1 started, 0 refused, -1 the library or
  // its entry point is missing.
  int StartLibrary(const wchar_t* volumeRoot);
  // The library's status byte, or -1 without a library or entry point.
  int PollLibrary(speedtest::StatusRecord& status);
  // Both rings stopped, the button back to Scan and the actions offered again.
  void Reset();

  ActionWindow& window_;
  std::string libraryPath_;
};
