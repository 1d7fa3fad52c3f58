// The drive's self-test page on the simulated PC, whose drives run their tests in simulated
// time: what is offered, a test's progress and result, its log, the abort, and the drive
// switched, pulled or held behind a message box while its test runs.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"
#include "tests/app/LaneGate.h"
#include "ui/Bitmap.h"

using apptest::LaneGate;
using apptest::kLanguages;
using apptest::PumpUntil;
using apptest::Settle;

namespace {

constexpr char kMakerSata[] = "QUORVAN ZR-256T3A";  // disk0: short 120 s, extended 2400 s
constexpr char kForeign[] = "Halon";                // disk1: no self-tests
constexpr char kMakerNvme[] = "QUORVAN NV-1000Q4";  // disk5: short 60 s

// EXECUTE OFF-LINE IMMEDIATE commands (test number in LBA low) the ATA disk received.
std::vector<int> TestCommandsReceived(const std::string& diskId) {
  std::lock_guard<std::recursive_mutex> lock(sim::Lock());
  std::vector<int> numbers;
  for (const auto& record : sim::Current().Disk(diskId)->drive.received)
    if (record.command == 0xB0 && record.features == 0xD4) numbers.push_back(record.lbaLow);
  return numbers;
}

int NvmeTestCommandsReceived() {
  std::lock_guard<std::recursive_mutex> lock(sim::Lock());
  int count = 0;
  for (const auto& entry : sim::Current().journal)
    if (entry.event.find("NVMe Device Self-test") != std::string::npos) ++count;
  return count;
}

// The simulated clock moves on: the drive's test runs that long.
void Advance(double seconds) {
  std::lock_guard<std::recursive_mutex> lock(sim::Lock());
  sim::Current().clock.AdvanceSeconds(seconds);
}

class SelfTestPage : public apptest::AppTest {
 protected:
  void Choose(const std::string& modelPrefix) {
    const int index = apptest::IndexOfModel(*form, modelPrefix);
    ASSERT_GE(index, 0) << modelPrefix;
    form->cboDrives->SetItemIndex(index);
    form->cboDrivesChange(form->cboDrives);
    ASSERT_TRUE(Settle(*form));
  }

  // The window on `machine`, the drive chosen and its self-test page opened from the
  // diagnostic page as the user does.
  void Open(const std::string& modelPrefix, const std::string& machine = "demo") {
    apptest::UseMachine(machine);
    Start();
    // Activated as when the window is first shown (device changes are heard from then on);
    // a later activation, from the tray or a closed message box, keeps the page.
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !form->notYetActivated; }));
    form->btnTab1Click(form->btnTab[6]);
    Choose(modelPrefix);
    form->btnSelfTest->Click();
    ASSERT_TRUE(Settle(*form));
    ASSERT_EQ(form->CurrentTab(), SelfTest::kTab);
  }

  void Press(ui::TGlowButton* button) {
    ASSERT_TRUE(button->Visible.get()) << button->Caption.get() << " is not offered";
    button->Click();
    ASSERT_TRUE(Settle(*form));
  }

  // One poll of the followed test, as the timer makes it.
  void PollNow() {
    form->selfTest.Poll();
    ASSERT_TRUE(Settle(*form));
  }

  // The texts of the message boxes shown, as one line each (the box wraps long ones).
  std::vector<std::string> Told() const {
    std::vector<std::string> texts = Messages();
    for (std::string& text : texts) text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return texts;
  }
  std::string State() const { return form->lbSelfTestState->Caption.get(); }
  std::string Filled(int n, const std::string& first) const {
    std::string text = form->Text(n);
    return text.replace(text.find("%1"), 2, first);
  }
  std::vector<std::string> Row(int row) const {
    std::vector<std::string> cells;
    for (int column = 0; column < 4; ++column) cells.push_back(form->sgSelfTestLog->Cell(column, row));
    return cells;
  }
  // Which of Short, Extended and Abort are offered, as "SEA" with dashes for the others.
  std::string Offered() const {
    return std::string(form->btnSelfTestShort->Visible.get() ? "S" : "-") +
           (form->btnSelfTestExtended->Visible.get() ? "E" : "-") +
           (form->btnSelfTestAbort->Visible.get() ? "A" : "-");
  }
};

// A drive without self-tests, or an NVMe drive on a Windows that cannot start its test:
// nothing is offered, and a start that reaches the action anyway sends no test command.
TEST_F(SelfTestPage, NothingIsOfferedOrSentWhereTheDriveCannotRunATest) {
  struct Case {
    const char* label;
    const char* model;
    uint32_t windowsBuild;
    int stateText;
    int logRows;  // the drive's log is shown where it can be read
  };
  const Case cases[] = {
      {"ATA drive without self-tests", kForeign, 19045, 305, 0},
      {"NVMe drive on Windows 10 1809", kMakerNvme, 17763, 306, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine("demo");
    sim::Current().system.version.build = c.windowsBuild;
    Start();
    Choose(c.model);
    form->btnSelfTest->Click();
    ASSERT_TRUE(Settle(*form));
    EXPECT_EQ(Offered(), "---");
    EXPECT_EQ(State(), form->Text(c.stateText));
    EXPECT_EQ(form->sgSelfTestLog->RowCount, c.logRows + 1);
    form->selfTest.Start(SelfTestKind::Short);
    ASSERT_TRUE(Settle(*form));
    EXPECT_EQ(Told().back(), form->Text(c.stateText)) << "the refusal was not told";
    EXPECT_TRUE(TestCommandsReceived("disk1").empty());
    EXPECT_EQ(NvmeTestCommandsReceived(), 0);
    EXPECT_FALSE(form->selfTest.Following());
    ui::Application->MainForm = nullptr;
    form.reset();
  }
}

// A short test on the maker's drive: offered with its estimate, started once, its progress
// polled by the timer while the window is in the tray and shown again after another drive
// was chosen, and its pass at the top of the log.
TEST_F(SelfTestPage, ShortTestRunsToAPassWithItsProgressShown) {
  Open(kMakerSata);
  EXPECT_EQ(Offered(), "SE-");
  EXPECT_NE(form->lbSelfTestEstimate->Caption.get().find("2 min"), std::string::npos)
      << form->lbSelfTestEstimate->Caption.get();
  EXPECT_NE(form->lbSelfTestEstimate->Caption.get().find("40 min"), std::string::npos);
  ASSERT_EQ(form->sgSelfTestLog->RowCount, 3);  // the two past tests of the fixture
  Press(form->btnSelfTestShort);
  EXPECT_EQ(TestCommandsReceived("disk0"), std::vector<int>{0x01});
  EXPECT_EQ(Offered(), "--A");
  EXPECT_TRUE(form->pgSelfTest->Visible.get());
  EXPECT_EQ(form->pgSelfTest->Position.get(), 0);
  EXPECT_TRUE(form->selfTest.Following());

  form->lbMiniClick(nullptr);  // to the tray: the drive goes on, and so does the timer
  Advance(60);
  EXPECT_TRUE(PumpUntil([&] { return form->pgSelfTest->Position.get() == 50; }, 8000))
      << "no progress polled while in the tray: " << State();
  form->Button1Click(nullptr);
  EXPECT_EQ(State(), Filled(308, "50"));
  EXPECT_EQ(form->lbSelfTestPercent->Caption.get(), "50 %");

  Choose(kForeign);
  EXPECT_FALSE(form->pgSelfTest->Visible.get()) << "the other drive's progress stands";
  EXPECT_EQ(State(), form->Text(305));
  Advance(30);
  Choose(kMakerSata);
  EXPECT_EQ(State(), Filled(308, "70"));  // 75 % run: the drive counts down in tenths
  EXPECT_EQ(Offered(), "--A");

  Advance(40);
  PollNow();
  EXPECT_FALSE(form->selfTest.Following());
  EXPECT_FALSE(form->pgSelfTest->Visible.get());
  EXPECT_EQ(State(), Filled(309, form->Text(321)));
  EXPECT_EQ(Offered(), "SE-");
  ASSERT_EQ(form->sgSelfTestLog->RowCount, 4);
  EXPECT_EQ(Row(1), (std::vector<std::string>{form->Text(318), form->Text(321), "2210", "-"}));
  EXPECT_EQ(Row(2)[2], "2208");  // the fixture's past tests below, newest first
  EXPECT_EQ(TestCommandsReceived("disk0"), std::vector<int>{0x01}) << "a poll sent a command";
}

// The NVMe drive, whose status comes from its Device Self-test log: offered, started once
// (every namespace), its progress and its pass.
TEST_F(SelfTestPage, AnNvmeShortTestRunsToAPass) {
  Open(kMakerNvme);
  EXPECT_EQ(Offered(), "SE-");
  ASSERT_EQ(form->sgSelfTestLog->RowCount, 3);
  Press(form->btnSelfTestShort);
  EXPECT_EQ(NvmeTestCommandsReceived(), 1);
  Advance(30);
  PollNow();
  EXPECT_EQ(State(), Filled(308, "50"));
  EXPECT_EQ(form->pgSelfTest->Position.get(), 50);
  Advance(31);
  PollNow();
  EXPECT_FALSE(form->selfTest.Following());
  EXPECT_EQ(State(), Filled(309, form->Text(321)));
  ASSERT_EQ(form->sgSelfTestLog->RowCount, 4);
  EXPECT_EQ(Row(1)[0], form->Text(318));
  EXPECT_EQ(Row(1)[1], form->Text(321));
  EXPECT_EQ(NvmeTestCommandsReceived(), 1) << "a poll sent a command";
}

// A test that fails: its result and failing LBA on the page and at the top of the log, the
// past tests below it.
TEST_F(SelfTestPage, AFailingTestShowsItsLbaInTheLogTable) {
  Open(kMakerSata, apptest::DemoWith([](nlohmann::json& machine) {
         machine["disks"][0]["selfTest"]["failLba"] = 987654321;
       }));
  Press(form->btnSelfTestShort);
  Advance(121);
  PollNow();
  EXPECT_EQ(State(), Filled(309, form->Text(322)) + "\n" + form->Text(317) + ": 987654321");
  ASSERT_EQ(form->sgSelfTestLog->RowCount, 4);
  EXPECT_EQ(Row(1), (std::vector<std::string>{form->Text(318), form->Text(322), "2210",
                                               "987654321"}));
  EXPECT_EQ(Row(3), (std::vector<std::string>{form->Text(319), form->Text(322), "2150",
                                               "48213771"}));
}

// Abort: the running extended test ends aborted, and the abort is bound to the drive the
// test was started on.
TEST_F(SelfTestPage, AbortEndsTheRunningTest) {
  Open(kMakerSata);
  Press(form->btnSelfTestExtended);
  Advance(600);
  PollNow();
  EXPECT_EQ(State(), Filled(308, "20"));  // 25 % run: the drive counts down in tenths
  Press(form->btnSelfTestAbort);
  EXPECT_EQ(TestCommandsReceived("disk0"), (std::vector<int>{0x02, 0x7F}));
  EXPECT_FALSE(form->selfTest.Following());
  EXPECT_EQ(State(), Filled(309, form->Text(323)));
  EXPECT_EQ(Row(1)[0], form->Text(319));
  EXPECT_EQ(Row(1)[1], form->Text(323));
  EXPECT_EQ(Offered(), "SE-");
}

// An abort for a drive that has since gone sends nothing: the drive is looked for first.
TEST_F(SelfTestPage, AnAbortForADriveNoLongerThereSendsNothing) {
  Open(kMakerSata);
  Press(form->btnSelfTestShort);
  {
    std::lock_guard<std::recursive_mutex> lock(sim::Lock());
    ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk0"));
  }
  form->selfTest.Start(SelfTestKind::Abort);
  ASSERT_TRUE(Settle(*form));
  const std::vector<std::string> shown = Told();
  EXPECT_NE(std::find(shown.begin(), shown.end(), form->Text(122)), shown.end())
      << (shown.empty() ? "no message" : shown.back());
  EXPECT_EQ(TestCommandsReceived("disk0"), std::vector<int>{0x01});
}

// A poll of the first drive still in flight when another is chosen: its answer never lands
// on the other drive's page.
TEST_F(SelfTestPage, ADriveSwitchedWhileAPollIsInFlightShowsNothingStale) {
  Open(kMakerSata);
  Press(form->btnSelfTestShort);
  Advance(60);
  const std::string path = form->Drives()[apptest::IndexOfModel(*form, kMakerSata)].DevicePath;
  {
    LaneGate gate(*form, path);
    form->selfTest.Poll();  // waits behind the gate
    form->cboDrives->SetItemIndex(apptest::IndexOfModel(*form, kForeign));
    form->cboDrivesChange(form->cboDrives);
    EXPECT_TRUE(PumpUntil([&] { return State() == form->Text(305); })) << State();
    gate.Open();
    ASSERT_TRUE(Settle(*form));
  }
  EXPECT_EQ(State(), form->Text(305)) << "the first drive's progress landed on the other's page";
  EXPECT_FALSE(form->pgSelfTest->Visible.get());
  EXPECT_EQ(Offered(), "---");
  EXPECT_EQ(form->sgSelfTestLog->RowCount, 1);
  EXPECT_TRUE(form->selfTest.Following()) << "the first drive's test is no longer followed";
}

// The drive pulled while its test runs: a clear outcome (told, logged, nothing followed any
// more), and once it is back its log says the test was interrupted.
TEST_F(SelfTestPage, ADrivePulledWhileItsTestRunsIsToldAndItsLogShowsTheInterruption) {
  Open(kMakerSata);
  Press(form->btnSelfTestShort);
  Advance(30);
  ASSERT_TRUE(sim::PullDiskAndNotify("disk0"));
  PollNow();
  ASSERT_FALSE(Messages().empty());
  const std::string told = Told().back();
  EXPECT_EQ(told.rfind(form->Text(311).substr(0, 9), 0), 0u) << told;
  EXPECT_NE(told.find("QUORVAN ZR-256T3A"), std::string::npos) << told;
  EXPECT_NE(told.find("(QV23A0456781)"), std::string::npos) << told;
  EXPECT_FALSE(form->selfTest.Following());
  std::string logged;
  for (const auto& line : form->commandLog) logged += line.message + "\n";
  EXPECT_NE(logged.find("ended without a result"), std::string::npos) << logged;

  ASSERT_TRUE(sim::PlugDiskAndNotify("disk0"));
  apptest::Pump(100);  // the device changes arrive; the rescan follows them
  ASSERT_TRUE(PumpUntil([&] {
    return !form->tmrRescan.Enabled.get() && !form->scanning && form->lanes->Idle() &&
           apptest::IndexOfModel(*form, kMakerSata) >= 0;
  }));
  Choose(kMakerSata);
  EXPECT_EQ(Row(1)[0], form->Text(318));
  EXPECT_EQ(Row(1)[1], form->Text(324));
  EXPECT_EQ(State(), Filled(309, form->Text(324)));
}

// A message box held open while the test goes on: the progress and the end still arrive
// behind it, and the end opens no second box.
TEST_F(SelfTestPage, ProgressArrivesWhileAMessageBoxIsOpen) {
  Open(kMakerSata);
  Press(form->btnSelfTestShort);
  int seenBehindTheBox = -1;
  size_t boxesBefore = 0;
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
    dialogs.push_back(shown);
    boxesBefore = dialogs.size();
    Advance(60);
    PumpUntil([&] { return form->pgSelfTest->Position.get() == 50; }, 8000);
    seenBehindTheBox = form->pgSelfTest->Position.get();
    Advance(61);
    PumpUntil([&] { return !form->selfTest.Following(); }, 8000);
    return ui::TTaskDialog::FirstButton;
  });
  form->ShowMessageBox("held open", 1, "", "", kInformation);
  EXPECT_EQ(seenBehindTheBox, 50);
  EXPECT_EQ(dialogs.size(), boxesBefore) << "the test's end opened a box behind the open one";
  ASSERT_TRUE(Settle(*form));
  EXPECT_EQ(State(), Filled(309, form->Text(321)));
  EXPECT_EQ(Row(1)[1], form->Text(321));
}

}  // namespace

namespace {

// The box `text` takes in `control`'s font, wrapped at its width when it wraps.
SIZE TextBox(const ui::TControl& control, const std::string& text, bool wraps) {
  static ui::TBitmap measure(1, 1);
  measure.Canvas().Font.Assign(control.Font);
  const RECT box = measure.Canvas().CalcTextRect({0, 0, wraps ? control.Width.get() : 10000, 0},
                                                 text, wraps ? DT_WORDBREAK : DT_SINGLELINE);
  return {box.right - box.left, box.bottom - box.top};
}

// Every text of the page in every language: the buttons' captions inside their faces, the
// longest states inside the state's box, the log's headers inside the table.
TEST_F(SelfTestPage, EveryLanguageFitsThePage) {
  for (const uint16_t language : kLanguages) {
    SCOPED_TRACE(language);
    apptest::UseMachine("demo");
    sim::Current().system.version.userLanguage = language;
    Start();
    if (language != 0x0409) EXPECT_NE(form->Text(301), "SHORT TEST") << "not translated";
    for (ui::TGlowButton* button : {form->btnSelfTest, form->btnSelfTestShort,
                                    form->btnSelfTestExtended, form->btnSelfTestAbort}) {
      EXPECT_FALSE(button->Caption.get().empty()) << button->Name;
      EXPECT_LE(TextBox(*button, button->Caption, false).cx + 8, button->Width.get())
          << button->Name << ": " << button->Caption.get();
    }
    auto fill = [&](int n, const std::string& first, const std::string& second = "") {
      std::string text = form->Text(n);
      text.replace(text.find("%1"), 2, first);
      if (!second.empty()) text.replace(text.find("%2"), 2, second);
      return text;
    };
    const std::string states[] = {
        form->Text(305), form->Text(306), fill(307, "215"), fill(308, "100"),
        fill(309, form->Text(322)) + "\n" + form->Text(317) + ": 18446744073709551615\n" +
            form->Text(328),
        fill(311, "QUORVAN NV-1000Q4 (QV24N1000A17)", "10")};
    for (const std::string& state : states)
      EXPECT_LE(TextBox(*form->lbSelfTestState, state, true).cy, form->lbSelfTestState->Height.get())
          << state;
    EXPECT_LE(TextBox(*form->lbSelfTestEstimate, fill(304, "255", "65535"), false).cx,
              form->lbSelfTestEstimate->Width.get());
    int headers = 0;
    for (int column = 0; column < 4; ++column)
      headers += TextBox(*form->sgSelfTestLog, form->sgSelfTestLog->Cell(column, 0), false).cx + 12;
    EXPECT_LE(headers + TextBox(*form->sgSelfTestLog, "18446744073709551615", false).cx,
              form->sgSelfTestLog->Width.get() - 20);
    ui::Application->MainForm = nullptr;
    form.reset();
  }
}

// The keyboard reaches the page and its buttons: Tab walks to them, Space and Enter press
// them, and only what is offered is in the walk.
TEST_F(SelfTestPage, TheKeyboardOpensThePageAndStartsATest) {
  Open(kMakerSata);
  form->btnTab1Click(form->btnTab[6]);
  const std::vector<ui::TControl*> scanPage = form->TabOrder();
  ASSERT_NE(std::find(scanPage.begin(), scanPage.end(), form->btnSelfTest), scanPage.end());
  form->FocusControl(form->btnSelfTest);
  ASSERT_TRUE(form->KeyDown(VK_RETURN));
  ASSERT_TRUE(Settle(*form));
  EXPECT_EQ(form->CurrentTab(), SelfTest::kTab);
  EXPECT_TRUE(form->btnTab[6]->Down.get()) << "the page belongs to the diagnostic tab";
  auto walked = [&](ui::TControl* control) {
    const std::vector<ui::TControl*> order = form->TabOrder();
    return std::find(order.begin(), order.end(), control) != order.end();
  };
  EXPECT_TRUE(walked(form->btnSelfTestShort));
  EXPECT_TRUE(walked(form->btnSelfTestExtended));
  EXPECT_FALSE(walked(form->btnSelfTestAbort));
  form->FocusControl(form->btnSelfTestShort);
  ASSERT_TRUE(form->KeyDown(VK_SPACE));
  ASSERT_TRUE(Settle(*form));
  EXPECT_EQ(TestCommandsReceived("disk0"), std::vector<int>{0x01});
  EXPECT_TRUE(walked(form->btnSelfTestAbort));
  EXPECT_FALSE(walked(form->btnSelfTestShort));
}

}  // namespace
