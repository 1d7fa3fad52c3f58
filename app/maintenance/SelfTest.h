// The drive's own self-test on its page: Short, Extended and Abort for the chosen drive where
// the drive offers them, the estimated times, the running test's progress, the last result and
// the drive's log of past tests. The drive runs the test by itself: the window only starts or
// aborts it and reads its state on the drive's lane, so the window may go to the tray, or
// show another drive, and find the progress again when it comes back.
#pragma once

#include <memory>
#include <string>

#include "app/maintenance/ActionWindow.h"
#include "disklib/device/SelfTestRecords.h"
#include "maintenance/DriveTarget.h"
#include "ui/CircularProgress.h"
#include "ui/GlowButton.h"
#include "ui/Label.h"
#include "ui/StringGrid.h"
#include "ui/Timer.h"

// What one reading of a drive's self-tests found (SelfTestOnDrive.cpp reads it on a lane).
struct SelfTestReading {
  ResultCode result = 0;  // of the status read: 1, 210 not offered, 213 Windows too old, ...
  _SELF_TEST_STATUS status;
  bool logRead = false;
  _SELF_TEST_LOG log;
};

// Reads `drive`'s self-test status, and its log when `withLog` (NVMe: always, the log carries
// the status). Runs on the drive's lane.
SelfTestReading ReadSelfTest(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                             bool withLog);
// Starts the test of `kind` on `drive` (or aborts the running one) once the drive answers
// with the record's serial number. Runs on the drive's lane.
ResultCode SendSelfTest(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                        SelfTestKind kind);

class SelfTest {
 public:
  static constexpr int kTab = 9;  // the page of its own, reached from the diagnostic page

  struct Controls {
    ui::TGlowButton *shortTest = nullptr, *extendedTest = nullptr, *abort = nullptr;
    ui::TLabel* estimate = nullptr;  // the estimated times
    ui::TLabel* state = nullptr;     // progress, result, or why nothing is offered
    ui::TCircularProgress* ring = nullptr;
    ui::TLabel* percent = nullptr;   // inside the ring
    ui::TStringGrid* log = nullptr;  // the drive's past tests
  };

  explicit SelfTest(ActionWindow& window);
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  // The shown drive's self-tests read again (the page shown, another drive chosen): the page
  // is emptied first, so nothing of another drive stands while they are read.
  void Refresh();
  // The buttons: the test started, or the running one aborted, on the drive shown when the
  // button was pressed, found again right before the command.
  void Start(SelfTestKind kind);
  // One poll of the followed drive's running test (`timer`'s tick).
  void Poll();
  // The column headers and texts in the window's language.
  void ShowTexts();

  // Whether the timer follows a running test, and the drive it follows.
  bool Following() const { return !followed_.DevicePath.empty(); }
  const _HARD_DRIVE& Followed() const { return followed_; }

  Controls controls;
  ui::TTimer timer{2000, false};

 private:
  // What `reading` says, on the page of the drive it was read from.
  void Show(const SelfTestReading& reading);
  void ShowLog(const _SELF_TEST_LOG& log);
  void ShowButtons(bool offered, bool running);
  // The followed drive stopped answering while its test ran.
  void LoseFollowed(const _HARD_DRIVE& drive, ResultCode result);
  void Follow(const _HARD_DRIVE& drive);
  void StopFollowing();
  void Log(const std::string& line, uint32_t colour);

  ActionWindow& window_;
  _HARD_DRIVE followed_;    // the drive whose running test the timer follows (no path: none)
  DriveTarget shown_;       // the drive whose state the page shows (or is being read)
  int request_ = 0;         // readings asked for; an older one's answer is dropped
  bool pollPending_ = false;  // a poll's answer has not come yet
};
