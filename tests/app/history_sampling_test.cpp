// The window's health history and drive alerts on the simulated machine: each status read
// is sampled into the database (keyed by the drive's serial number, not its path), a drive
// whose life drops or that is pulled raises one tray balloon and one Event Log entry (not
// two in the hour, none with the switch off), and a database that cannot be used leaves
// the window working and says so once.
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;
using apptest::IndexOfModel;
using apptest::PumpUntil;

namespace {

constexpr char kWornModel[] = "QUORVAN ZR-128T3R";  // disk3, its life from attribute AD
constexpr char kWornSerial[] = "QV22R0099123";

sim::SmartAttribute& SimAttribute(const char* disk, uint8_t id) {
  for (sim::SmartAttribute& attribute : sim::Current().Disk(disk)->drive.smart.attributes)
    if (attribute.id == id) return attribute;
  throw std::runtime_error("no attribute");
}

// disk3's life from its wear count: 2400 is 20 % left, 2500 is 16 %.
void SetWear(int64_t count) {
  sim::Current().Disk("disk3")->drive.vendor.answers.erase(sim::kReservedSpaceRequest);
  SimAttribute("disk3", 0xAD).raw = count;
}

std::vector<DWORD> EventIds() {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());  // the history lane writes them
  std::vector<DWORD> ids;
  for (const auto& entry : sim::Current().system.eventLog) ids.push_back(entry.eventId);
  return ids;
}

std::vector<std::string> BalloonTexts() {
  std::vector<std::string> texts;
  for (const auto& balloon : sim::Current().system.balloons)
    texts.push_back(balloon.title + " | " + balloon.text);
  return texts;
}

class HistorySamplingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int run = 0;
    folder = std::string(temp) + "kestrel-history-" + std::to_string(GetCurrentProcessId()) +
             "-" + std::to_string(++run);
    CreateDirectoryA(folder.c_str(), nullptr);
    _putenv_s("LOCALAPPDATA", folder.c_str());
  }
  void TearDown() override {
    AppTest::TearDown();
    ForgetHistory();
    RemoveDirectoryA((folder + "\\Kestrel").c_str());
    RemoveDirectoryA(folder.c_str());
  }

 public:
  // The database and any copies of damaged ones removed: the next start begins afresh.
  void ForgetHistory() {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((DbFolder() + "*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do DeleteFileA((DbFolder() + found.cFileName).c_str());
      while (FindNextFileA(find, &found));
      FindClose(find);
    }
  }

  std::string DbFolder() const { return folder + "\\Kestrel\\"; }
  std::string DbPath() const { return DbFolder() + "history.db"; }

  // The window started with its tray icon there (the first paint adds it).
  TfrmMainForm& StartWithTray() {
    Start();
    SendMessageA(form->Handle(), TfrmMainForm::kTrayIconMessage, 0, 0);
    EXPECT_TRUE(apptest::Settle(*form));
    return *form;
  }

  void Select(const std::string& model) {
    form->cboDrives->SetItemIndex(IndexOfModel(*form, model));
    form->cboDrivesChange(form->cboDrives);
    apptest::Settle(*form);
  }

  void Refresh() {
    form->tmrLifeTimer(nullptr);
    apptest::Settle(*form);
  }

  std::vector<HistoryRow> Rows(const std::string& drive) {
    std::vector<HistoryRow> rows;
    std::string error;
    EXPECT_EQ(ReadHistoryFile(DbPath(), {drive, INT64_MIN}, rows, error), HistoryOutcome::Ok)
        << error;
    return rows;
  }

  size_t RedLogLinesWith(const std::string& text) const {
    size_t count = 0;
    for (const auto& line : form->commandLog)
      count += line.colour == LogColour::Red && line.message.find(text) != std::string::npos;
    return count;
  }

  std::string folder;
  std::unique_ptr<SqliteDatabase> holder;  // another program's connection
};

}  // namespace

TEST_F(HistorySamplingTest, EveryMakersDriveIsSampledAtStartAndAtEachRefresh) {
  apptest::UseMachine("demo");
  StartWithTray();
  EXPECT_EQ(form->history.DatabasePath(), DbPath());
  // At start: the shown drive by its refresh, the other maker's drives by a read of their own.
  const size_t shownAtStart = Rows("QV23A0456781").size();
  EXPECT_EQ(shownAtStart, 1u);
  EXPECT_EQ(Rows(kWornSerial).size(), 1u);
  EXPECT_TRUE(Rows("Brightwater").empty()) << "another maker's drive has no status read";

  SimAttribute("disk0", 0xC2).raw = 48;  // the temperature of the next refresh
  Refresh();
  const auto rows = Rows("QV23A0456781");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].last[static_cast<size_t>(Measure::Temperature)], 48);
  EXPECT_EQ(rows[1].last[static_cast<size_t>(Measure::Life)], 97);
  EXPECT_FALSE(rows[1].raw.empty()) << "the raw attribute values the refresh read";

  // Hourly: every maker's drive, the shown one too; none while an action runs.
  form->busyOperation = kSecureFormat;
  form->tmrHistoryTimer(nullptr);
  apptest::Settle(*form);
  EXPECT_EQ(Rows(kWornSerial).size(), 1u) << "a drive was read in the middle of an action";
  form->busyOperation = kIdle;
  form->tmrHistoryTimer(nullptr);
  apptest::Settle(*form);
  EXPECT_EQ(Rows("QV23A0456781").size(), 3u);
  EXPECT_EQ(Rows(kWornSerial).size(), 2u);
}

TEST_F(HistorySamplingTest, LifeDropRaisesOneBalloonAndOneEntryInTheHour) {
  struct Case {
    const char* label;
    bool alertsOn;
    std::vector<DWORD> entries;
    size_t balloons;
  };
  const Case cases[] = {
      {"alerts on", true, {1001}, 1},
      {"alerts switched off in the tray", false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetHistory();
    apptest::UseMachine("demo");
    SetWear(2400);  // 20 % left: no alert yet
    StartWithTray();
    if (!c.alertsOn) {
      form->pmAlertsClick(nullptr);
      EXPECT_EQ(form->pmAlerts->ImageIndex, -1);
    } else {
      EXPECT_EQ(form->pmAlerts->ImageIndex, 1);
    }
    Select(kWornModel);
    EXPECT_TRUE(EventIds().empty());

    SetWear(2500);  // 16 % left
    Refresh();
    Refresh();  // still 16 %: the same alert is not raised again within its hour
    EXPECT_EQ(EventIds(), c.entries);
    ASSERT_EQ(sim::Current().system.balloons.size(), c.balloons)
        << ::testing::PrintToString(BalloonTexts());
    if (c.balloons) {
      const auto& balloon = sim::Current().system.balloons[0];
      EXPECT_EQ(balloon.title, "Kestrel: drive alert");
      EXPECT_EQ(balloon.text, std::string(kWornModel) + " (" + kWornSerial +
                                  ")\nRemaining life is 16 %, below 20 %. Back up your data.");
      EXPECT_EQ(balloon.icon, static_cast<DWORD>(NIIF_WARNING));
    }
    // The samples are written either way.
    EXPECT_GE(Rows(kWornSerial).size(), 3u);
    ui::Application->MainForm = nullptr;
    form.reset();
  }
}

TEST_F(HistorySamplingTest, TheAlertsSwitchIsKeptInTheSettings) {
  apptest::UseMachine("demo");
  StartWithTray();
  form->pmAlertsClick(nullptr);
  ui::Application->MainForm = nullptr;
  form.reset();
  const auto& values = sim::Current().system.registry["hkcu\\software\\kestrel"];
  ASSERT_TRUE(values.count("alerts"));

  SetWear(2500);  // worn from the start
  StartWithTray();
  EXPECT_EQ(form->pmAlerts->ImageIndex, -1) << "the switch came back on at the next start";
  Select(kWornModel);
  EXPECT_TRUE(EventIds().empty());
  form->pmAlertsClick(nullptr);  // on again: the next reading raises it
  EXPECT_EQ(form->pmAlerts->ImageIndex, 1);
  Refresh();
  EXPECT_EQ(EventIds(), std::vector<DWORD>{1001});
}

TEST_F(HistorySamplingTest, APulledDriveRaisesItsAlertAndClearsWhenBack) {
  apptest::UseMachine("demo");
  StartWithTray();
  form->FormActivate();
  ASSERT_TRUE(sim::PullDiskAndNotify("disk3"));
  PumpUntil([&] { return IndexOfModel(*form, kWornModel) < 0; });
  apptest::Settle(*form);
  EXPECT_EQ(EventIds(), std::vector<DWORD>{1009});
  ASSERT_EQ(sim::Current().system.balloons.size(), 1u);
  EXPECT_NE(sim::Current().system.balloons[0].text.find(kWornSerial), std::string::npos);

  ASSERT_TRUE(sim::PlugDiskAndNotify("disk3"));
  PumpUntil([&] { return IndexOfModel(*form, kWornModel) >= 0; });
  apptest::Settle(*form);
  EXPECT_EQ(EventIds(), (std::vector<DWORD>{1009, 2009}));
  EXPECT_EQ(sim::Current().system.balloons.size(), 2u);
}

TEST_F(HistorySamplingTest, ADriveBackAtAnotherPathKeepsItsHistory) {
  // The USB enclosure's drive is PhysicalDrive3 at the first start and PhysicalDrive7 at the
  // next: the window samples it under the same key.
  std::string demo = *sim::EmbeddedMachine("demo");
  apptest::UseMachine(demo);
  StartWithTray();
  ASSERT_EQ(form->Drives()[IndexOfModel(*form, kWornModel)].PhysicalDrivePath,
            "\\\\.\\PhysicalDrive3");
  ui::Application->MainForm = nullptr;
  form.reset();

  const std::string from = R"("\\\\.\\PhysicalDrive3")", to = R"("\\\\.\\PhysicalDrive7")";
  ASSERT_NE(demo.find(from), std::string::npos);
  demo.replace(demo.find(from), from.size(), to);
  apptest::UseMachine(demo);
  StartWithTray();
  ASSERT_EQ(form->Drives()[IndexOfModel(*form, kWornModel)].PhysicalDrivePath,
            "\\\\.\\PhysicalDrive7");
  const auto rows = Rows(kWornSerial);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].drive, rows[1].drive);
  EXPECT_TRUE(EventIds().empty()) << "the drive is not missing: it is back under another path";
}

TEST_F(HistorySamplingTest, AnUnusableDatabaseLeavesTheWindowWorkingAndSaysSoOnce) {
  struct Case {
    const char* label;
    std::function<void(HistorySamplingTest&)> spoil;
    const char* said;    // the balloon's text
    size_t samplesKept;  // the shown drive's samples at the end
  };
  const Case cases[] = {
      {"locked by another program",
       [](HistorySamplingTest& test) {
         HistoryStore made;
         ASSERT_EQ(made.Open(test.DbPath()), HistoryOutcome::Ok);
         made.Close();
         test.holder = std::make_unique<SqliteDatabase>();
         ASSERT_EQ(test.holder->Open(test.DbPath(), false), 0);
         ASSERT_EQ(test.holder->Exec("BEGIN IMMEDIATE"), 0);
       },
       "Kestrel cannot keep the drive history at the moment", 1},
      {"damaged",
       [](HistorySamplingTest& test) {
         HANDLE file = CreateFileA(test.DbPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, 0, nullptr);
         ASSERT_NE(file, INVALID_HANDLE_VALUE);
         const std::string junk(8192, 'x');
         DWORD written = 0;
         WriteFile(file, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
         CloseHandle(file);
       },
       "The drive history was damaged", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetHistory();
    apptest::UseMachine("demo");
    CreateDirectoryA(DbFolder().c_str(), nullptr);
    c.spoil(*this);
    StartWithTray();
    Refresh();
    Refresh();
    // The window shows its drive as ever.
    PumpUntil([&] { return !form->tmrARS.Enabled; });
    EXPECT_EQ(form->lbLife->Caption.get(), "97 %");
    std::vector<std::string> said;
    for (const auto& balloon : sim::Current().system.balloons)
      if (balloon.text.find(c.said) != std::string::npos) said.push_back(balloon.text);
    EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(BalloonTexts());
    EXPECT_EQ(RedLogLinesWith("History: "), 1u) << "the notice, logged once";
    // The other program lets go: the next reading goes in.
    holder.reset();
    Refresh();
    EXPECT_EQ(RedLogLinesWith("History: "), 1u);
    ui::Application->MainForm = nullptr;
    form.reset();
    EXPECT_EQ(Rows("QV23A0456781").size(), c.samplesKept);
  }
}

TEST_F(HistorySamplingTest, ARestartDoesNotRaiseTheSameAlertAgainWithinItsHour) {
  apptest::UseMachine("demo");
  SetWear(2500);  // 16 % left
  StartWithTray();
  Select(kWornModel);
  EXPECT_EQ(EventIds(), std::vector<DWORD>{1001});
  ui::Application->MainForm = nullptr;
  form.reset();

  StartWithTray();  // the same machine and database: the program started again
  Select(kWornModel);
  Refresh();
  EXPECT_EQ(EventIds(), std::vector<DWORD>{1001});
  EXPECT_EQ(sim::Current().system.balloons.size(), 1u) << ::testing::PrintToString(BalloonTexts());
}

// Under real timing: while a message box is open (its own message loop), the hourly sample
// is written and a drive pulled meanwhile raises its alert once.
TEST_F(HistorySamplingTest, WhileAMessageBoxIsOpenTheHourlySampleAndAHotPlugGoOn) {
  apptest::UseMachine("demo");
  StartWithTray();
  form->FormActivate();
  const size_t samplesBefore = Rows("QV23A0456781").size();
  size_t samplesWhileOpen = 0;
  std::vector<DWORD> entriesWhileOpen;
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown&) {
    form->tmrHistory.Interval = 300;  // the hour, shortened; it ticks inside the box's loop
    sim::PullDiskAndNotify("disk3");
    PumpUntil([&] { return Rows("QV23A0456781").size() > samplesBefore && !EventIds().empty(); });
    samplesWhileOpen = Rows("QV23A0456781").size();
    entriesWhileOpen = EventIds();
    form->tmrHistory.Interval = 3600000;
    return ui::TTaskDialog::FirstButton;
  });
  form->ShowMessageBox("Held open", 0, "", "", kInformation);
  EXPECT_GT(samplesWhileOpen, samplesBefore) << "no hourly sample while the box was open";
  EXPECT_EQ(entriesWhileOpen, std::vector<DWORD>{1009});
  apptest::Settle(*form);
  EXPECT_EQ(EventIds(), std::vector<DWORD>{1009});
  EXPECT_EQ(IndexOfModel(*form, kWornModel), -1);
}
