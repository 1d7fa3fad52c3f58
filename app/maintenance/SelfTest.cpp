// The self-test page (SelfTest.h). Texts 300 to 328 of the language block.
#include "app/maintenance/SelfTest.h"

#include "app/SmartTable.h"
#include "disklib/discovery/Texts.h"

using namespace ui;

namespace {

// The state label's colours: white by default, kPassed only for a passed result, kFailed for a
// failed test, a failed read, a lost drive or a bad log checksum.
constexpr TColor kWhite = 0xFFFFFF, kPassed = 0x00C000, kFailed = 0x0000FF;
constexpr TColor kRingActive = 0xFFFF00, kRingDone = 0x00FF00;

// Text n with %1 and %2 filled in.
std::string Fill(std::string text, const std::string& first, const std::string& second = "") {
  // The second argument defaults to empty, so a text with %2 and only one value gets %2 removed:
  // Fill(Text(307), "5") puts "5" for %1 and nothing for %2.
  text::ReplaceAll(text, "%1", first);
  text::ReplaceAll(text, "%2", second);
  return text;
}

// The word (text number) for a logged result: passed, failed, aborted, interrupted, running,
// or unknown (326).
int ResultWord(SelfTestProtocol protocol, uint8_t result) {
  // 0 is checked first and counts as 321 for both protocols; any code SelfTestResultIsFailure
  // accepts is 322 before the switches, so the switches only see codes that are not failures. For
  // example, NVMe 3, if not a failure, gives 323, and ATA 7 gives 326.
  if (result == 0) return 321;
  if (SelfTestResultIsFailure(protocol, result)) return 322;
  if (protocol == SelfTestProtocol::Ata) {
    switch (result) {
      case 1: return 323;
      case 2: return 324;
      case 15: return 325;
      default: return 326;
    }
  }
  switch (result) {
    case 2: return 324;  // a controller reset
    case 1: case 3: case 4: case 8: case 9: return 323;
    default: return 326;
  }
}

// The test's name (text number 318 short, 319 extended, 320 another with its code).
int TestWord(uint8_t test) {
  switch (test) {
    // A code and the same code with 0x80 set get the same word; every other code gets 320, which
    // shows the code itself.
    case 0x01: case 0x81: return 318;
    case 0x02: case 0x82: return 319;
    default: return 320;
  }
}

// The drive as the log and the messages name it: model and serial number.
std::string Named(const _HARD_DRIVE& drive) {
  // Both fields are trimmed, so padding around them does not reach the log or the messages.
  return text::Trim(drive.Model) + " (" + text::Trim(drive.SerialNumber) + ")";
}

}  // namespace

// The timer starts disabled (see its declaration); Follow enables it, and each tick runs one Poll.
SelfTest::SelfTest(ActionWindow& window) : window_(window) {
  timer.Name = "tmrSelfTest";
  timer.OnTimer = [this](TObject*) { Poll(); };
}

void SelfTest::ShowTexts() {
  controls.shortTest->Caption = window_.Text(301);
  controls.extendedTest->Caption = window_.Text(302);
  controls.abort->Caption = window_.Text(303);
  TStringGrid* grid = controls.log;
  grid->ColCount = 4;
  // The four headers are texts 314 to 317; 317 also labels the failing LBA in Show.
  for (int column = 0; column < 4; ++column) grid->SetCell(column, 0, window_.Text(314 + column));
  grid->FitColumnsToText(0, 2 * kSmartCellIndent);
}

// Short and Extended show only when offered and no test runs, Abort only while one runs; (false,
// false) hides all three.
void SelfTest::ShowButtons(bool offered, bool running) {
  controls.shortTest->Visible = offered && !running;
  controls.extendedTest->Visible = offered && !running;
  controls.abort->Visible = offered && running;
}

void SelfTest::Refresh() {
  // Each Refresh takes a new number; an answer that arrives after a later Refresh sees a different
  // request_ and is dropped.
  const int request = ++request_;
  ShowButtons(false, false);
  controls.ring->Visible = false;
  controls.percent->Visible = false;
  controls.estimate->Caption = "";
  controls.log->RowCount = 1;
  controls.log->Invalidate();
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  controls.state->Font.Color = kWhite;
  // While the reading is under way the state reads 327; with no drive selected the page stays
  // empty and shown_ is reset.
  controls.state->Caption = selected ? window_.Text(327) : "";
  if (!selected) {
    shown_ = DriveTarget();
    return;
  }
  // A copy, because the lane closure outlives this call and the window's records may be replaced
  // meanwhile.
  const _HARD_DRIVE drive = *selected;
  shown_ = TargetOf(drive);
  window_.Lanes().Post(drive.DevicePath, [this, drive, request](DriveContext& context) {
    // Shared so the reading taken on the lane can be carried into the Done closure.
    auto reading = std::make_shared<const SelfTestReading>(
        ReadSelfTest(context.device, context.log, drive, true));
    return DriveLanes::Done([this, drive, request, reading] {
      // Another drive chosen (or the list rebuilt) since: this one's state would stand on
      // the other's page.
      if (request != request_ || !window_.IsShownDrive(TargetOf(drive))) return;
      Show(*reading);
      // A test found running is followed, so the timer keeps the progress current.
      if (reading->result == Result::Pass && reading->status.running) Follow(drive);
    });
  });
}

void SelfTest::Show(const SelfTestReading& reading) {
  const _SELF_TEST_STATUS& status = reading.status;
  const SelfTestProtocol protocol = status.protocol;
  const bool read = reading.result == Result::Pass;
  const bool running = read && status.running;
  ShowButtons(read && status.supported, running);
  controls.estimate->Caption =
      status.supported ? Fill(window_.Text(304), std::to_string(status.shortMinutes),
                              std::to_string(status.extendedMinutes))
                       : "";
  controls.ring->Visible = running;
  controls.percent->Visible = running;
  TColor colour = kWhite;
  std::string state;
  // The state is chosen in this order: not offered (305), needs newer Windows (306), any other
  // failed read (307 with the code, red), running (308 with percent), else the last result.
  if (reading.result == Result::SelfTestNotSupported || (read && !status.supported)) {
    state = window_.Text(305);
  } else if (reading.result == Result::SelfTestNeedsNewerWindows) {
    state = window_.Text(306);
  } else if (!read) {
    state = Fill(window_.Text(307), std::to_string(reading.result));
    colour = kFailed;
  } else if (running) {
    // A negative progress shows as 0 %.
    const int percent = status.progressPercent < 0 ? 0 : status.progressPercent;
    state = Fill(window_.Text(308), std::to_string(percent));
    controls.ring->Position = percent;
    controls.ring->Enabled = true;
    controls.ring->ActiveSegmentColor = kRingActive;
    controls.ring->ProgressColor = kRingDone;
    controls.percent->Caption = std::to_string(percent) + " %";
    // Centres the label over the ring: a ring at Left 100, Width 80, and a label 30 wide give Left
    // 125.
    controls.percent->Left =
        controls.ring->Left + (controls.ring->Width - controls.percent->Width) / 2;
  } else {
    // The last result: NVMe's newest log entry; ATA's status byte, whose 0 also stands for a
    // drive that has never run a test (its log then is empty).
    const _SELF_TEST_ENTRY* newest =
        reading.logRead && !reading.log.entries.empty() ? &reading.log.entries.front() : nullptr;
    // For ATA, a 0 status with the log read and empty counts as never tested (310); if the log was
    // not read, a 0 is shown as passed. For NVMe, only a log entry makes the result known.
    const bool known = protocol == SelfTestProtocol::Ata ? !(status.lastStatus == 0 &&
                                                             reading.logRead && !newest)
                                                         : newest != nullptr;
    const uint8_t last = protocol == SelfTestProtocol::Ata ? status.lastStatus
                         : newest                          ? newest->result
                                                           : 0;
    if (!known) {
      state = window_.Text(310);
    } else {
      const int word = ResultWord(protocol, last);
      state = Fill(window_.Text(309), Fill(window_.Text(word), std::to_string(last)));
      colour = word == 321 ? kPassed : word == 322 ? kFailed : kWhite;
      // The failing LBA is added only when the newest log entry is itself a failure; for ATA the
      // status byte alone may have chosen 322.
      if (word == 322 && newest && newest->failingLbaValid &&
          SelfTestResultIsFailure(protocol, newest->result))
        state += "\n" + window_.Text(317) + ": " + std::to_string(newest->failingLba);
    }
  }
  // A bad log checksum adds 328 and turns the state red, even over a passed result; the log is
  // still listed.
  if (reading.logRead && !reading.log.checksumValid) {
    state += "\n" + window_.Text(328);
    colour = kFailed;
  }
  controls.state->Font.Color = colour;
  controls.state->Caption = state;
  if (reading.logRead) ShowLog(reading.log);
}

void SelfTest::ShowLog(const _SELF_TEST_LOG& log) {
  TStringGrid* grid = controls.log;
  // ShowTexts resets the column count and headers before the rows are written.
  ShowTexts();
  // One header row plus one per entry: three entries give RowCount 4, filled as rows 1 to 3.
  grid->RowCount = static_cast<int>(log.entries.size()) + 1;
  for (size_t i = 0; i < log.entries.size(); ++i) {
    const _SELF_TEST_ENTRY& entry = log.entries[i];
    const int row = static_cast<int>(i) + 1;
    grid->SetCell(0, row, Fill(window_.Text(TestWord(entry.test)), std::to_string(entry.test)));
    grid->SetCell(1, row, Fill(window_.Text(ResultWord(log.protocol, entry.result)),
                               std::to_string(entry.result)));
    grid->SetCell(2, row, std::to_string(entry.powerOnHours));
    // "-" when the entry carries no valid failing LBA.
    grid->SetCell(3, row, entry.failingLbaValid ? std::to_string(entry.failingLba) : "-");
  }
  grid->FitColumnsToText(0, 2 * kSmartCellIndent);
  grid->Invalidate();
}

void SelfTest::Start(SelfTestKind kind) {
  // A rescan rebuilding the list, or another action, lets nothing start: the selection may
  // name a record being replaced.
  if (!window_.ActionMayStart()) {
    Log("Self-test: refused while another operation runs", LogColour::Yellow);
    return;
  }
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected) return;
  DriveTarget target = TargetOf(*selected);
  // Busy from before the search until the command is answered; every path below sets kIdle again.
  window_.SetBusyOperation(kSelfTestCommand);
  _HARD_DRIVE found;
  // ReconfirmTarget may ask the user about a changed drive; on a refusal or a lost drive nothing
  // is sent and the page is read again.
  if (!window_.ReconfirmTarget(target, found)) {  // its message was shown
    window_.SetBusyOperation(kIdle);
    Refresh();
    return;
  }
  // Await waits for the lane's answer, so the busy state covers the whole command.
  const ResultCode result = window_.Lanes().Await<ResultCode>(
      found.DevicePath, [found, kind](DriveContext& context) {
        return SendSelfTest(context.device, context.log, found, kind);
      });
  window_.SetBusyOperation(kIdle);
  const char* names[] = {"short self-test started", "extended self-test started",
                         "self-test aborted"};
  // Indexed by the kind's value, so kind must be 0, 1 or 2 in the order of these names.
  const std::string name = names[static_cast<int>(kind)];
  if (result == Result::Pass) {
    Log("Self-test: " + name + " on " + Named(found),
        LogColour::White);
    if (kind == SelfTestKind::Abort) {
      // An abort stops the timer only when the aborted drive is the followed one.
      if (IsTargetDriveAt(found, TargetOf(followed_))) StopFollowing();
    } else {
      Follow(found);
    }
  } else {
    Log("Self-test: " + name + " refused with result " + std::to_string(result), LogColour::Red);
    // Each known refusal has its own text; any other code gets 313, which shows the code through
    // %1.
    const int message = result == Result::SelfTestAlreadyRunning      ? 312
                        : result == Result::SelfTestNotSupported      ? 305
                        : result == Result::SelfTestNeedsNewerWindows ? 306
                        : result == Result::SerialNumberMismatch      ? 122
                                                                      : 313;
    window_.ShowMessageBox(Fill(window_.Text(message), std::to_string(result)), message, "", "",
                           kError);
  }
  // The page is read again after any outcome, started, aborted or refused.
  Refresh();
}

void SelfTest::Poll() {
  // Nothing followed: the timer turns itself off.
  if (!Following()) {
    timer.Enabled = false;
    return;
  }
  if (pollPending_) return;  // a slow drive gets one question at a time
  pollPending_ = true;
  const _HARD_DRIVE drive = followed_;
  window_.Lanes().Post(drive.DevicePath, [this, drive](DriveContext& context) {
    // A poll every two seconds would bury the command log: only an ending or a failure is
    // kept, with the log of past tests read once the test has ended.
    CommandLog quiet;
    // The status is read into a private log; it reaches the real log only on a failure.
    SelfTestReading first = ReadSelfTest(context.device, quiet, drive, false);
    const bool ended = first.result == Result::Pass && !first.status.running;
    if (first.result != Result::Pass) context.log.insert(context.log.end(), quiet.begin(), quiet.end());
    auto reading = std::make_shared<const SelfTestReading>(
        ended && !first.logRead ? ReadSelfTest(context.device, context.log, drive, true) : first);
    return DriveLanes::Done([this, drive, reading] {
      // Cleared before the checks, so the next tick may ask again even when this answer is
      // dropped.
      pollPending_ = false;
      // A drive no longer followed (aborted, ended or replaced by a later Follow) has its answer
      // dropped.
      if (!IsTargetDriveAt(drive, TargetOf(followed_))) return;  // no longer followed
      if (reading->result != Result::Pass) {
        LoseFollowed(drive, reading->result);
        return;
      }
      if (!reading->status.running) {
        StopFollowing();
        // ATA's outcome comes from the status byte, NVMe's from its newest log entry.
        const std::string outcome =
            reading->status.protocol == SelfTestProtocol::Ata
                ? SelfTestResultText(SelfTestProtocol::Ata, reading->status.lastStatus)
            : reading->log.entries.empty()
                ? std::string("no result logged")
                : SelfTestResultText(SelfTestProtocol::Nvme, reading->log.entries.front().result);
        Log("Self-test of " + Named(drive) + " ended: " + outcome,
            LogColour::White);
      }
      // The page is redrawn only when this drive is both the window's shown drive and the one the
      // page shows.
      if (window_.IsShownDrive(TargetOf(drive)) && IsTargetDriveAt(drive, shown_)) Show(*reading);
    });
  });
}

void SelfTest::LoseFollowed(const _HARD_DRIVE& drive, ResultCode result) {
  // Following stops first, so the timer asks the lost drive nothing more.
  StopFollowing();
  Log("Self-test of " + Named(drive) + ": the drive no longer answers (result " + std::to_string(result) +
          "), the test ended without a result",
      LogColour::Red);
  const std::string text =
      Fill(window_.Text(311), Named(drive), std::to_string(result));
  // The page shows the loss only when it shows this drive; the message box appears in every case.
  if (IsTargetDriveAt(drive, shown_)) {
    ShowButtons(false, false);
    controls.ring->Visible = false;
    controls.percent->Visible = false;
    controls.state->Font.Color = kFailed;
    controls.state->Caption = text;
  }
  window_.ShowMessageBox(text, 311, "", "", kError);
}

void SelfTest::Follow(const _HARD_DRIVE& drive) {
  // Only one drive is followed at a time: this replaces any earlier one.
  followed_ = drive;
  timer.Enabled = true;
}

void SelfTest::StopFollowing() {
  // An empty record has no path, which Following reads as none.
  followed_ = _HARD_DRIVE();
  timer.Enabled = false;
}

void SelfTest::Log(const std::string& line, uint32_t colour) {
  window_.WindowLog().push_back({line, colour});
}
