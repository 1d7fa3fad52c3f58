// The history page: opened from the status tiles (mouse or Enter) and the S.M.A.R.T. page's
// link, it shows the chosen drive's own rows of a real database written by the history
// store, drops a read whose drive is no longer the chosen one, says when there is no
// history, and asks the database for the range chosen.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>

#include "history/HistoryStore.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;

namespace {

constexpr int64_t kHour = 3600, kDay = 86400;
constexpr int64_t kNow = 1796083200 + 12 * kHour;                    // 2026-12-01 12:00 UTC
const DriveKey kMakerDrive{"QUORVAN ZR-256T3A", "QV23A0456781", 0};  // the demo PC's first
const DriveKey kHalon{"Halon 512GB", "HL9K22B01337", 0};             // and second disk

HistoryRow Row(const DriveKey& drive, int64_t utc, int64_t span, std::optional<int64_t> written,
               std::optional<int64_t> celsius = std::nullopt, int64_t low = 0, int64_t high = 0) {
  HistoryRow row;
  row.drive = drive;
  row.utc = utc;
  row.span = span;
  const size_t w = static_cast<size_t>(Measure::HostBytesWritten),
               t = static_cast<size_t>(Measure::Temperature);
  row.last[w] = row.min[w] = row.max[w] = written;
  row.last[t] = celsius;
  if (celsius) row.min[t] = span ? low : *celsius, row.max[t] = span ? high : *celsius;
  return row;
}

std::vector<std::pair<int64_t, double>> TimesAndValues(const HistorySeries& series) {
  std::vector<std::pair<int64_t, double>> points;
  for (const ui::TimePoint& point : series.points) points.emplace_back(point.utc, point.value);
  return points;
}

TEST(HistorySeriesTest, BytesWrittenPerDayFromTheCounterOfEachDaysLastRow) {
  const int64_t d = 20000 * kDay;  // a day's start
  const DriveKey other{"Halon 512GB", "HL1", 0};
  const std::vector<HistoryRow> rows = {
      Row(kMakerDrive, d, kDay, 100), Row(other, d, kDay, 5), Row(kMakerDrive, d + kDay, kDay, 300),
      Row(other, d + kDay, kDay, 99999),
      // the third day the program did not run
      Row(kMakerDrive, d + 3 * kDay, kDay, 1000),
      Row(kMakerDrive, d + 4 * kDay, kDay, 900),  // the counter went back
      Row(kMakerDrive, d + 5 * kDay + 10 * kHour, kHour, 1500),
      Row(kMakerDrive, d + 5 * kDay + 20 * kHour, 0, 1600),
      Row(kMakerDrive, d + 6 * kDay, 0, std::nullopt),  // no counter read that day
  };
  const HistorySeries series = SeriesOf(rows, kMakerDrive, HistoryGraph::WrittenPerDay);
  const std::vector<std::pair<int64_t, double>> expected = {{d + kDay, 200}, {d + 5 * kDay, 700}};
  EXPECT_EQ(TimesAndValues(series), expected);
  for (const ui::TimePoint& point : series.points) EXPECT_EQ(point.span, kDay);
  EXPECT_EQ(ContinuousRuns(series.points, series.step).size(), 2u) << "days apart are a gap";
}

TEST(HistorySeriesTest, ValuesOfTheDrivesLowestNamespaceWithTheirSummariesRange) {
  const DriveKey ns1{kMakerDrive.model, kMakerDrive.serial, 1},
      ns2{kMakerDrive.model, kMakerDrive.serial, 2};
  const std::vector<HistoryRow> rows = {
      Row(ns1, 0, kHour, 0, 40, 35, 47), Row(ns1, kHour, 0, 0, 41),
      Row(ns1, 2 * kHour, 0, 0, std::nullopt),  // no temperature read
      Row(ns2, 0, 0, 0, 90), Row({"QUORVAN ZR-256T3R", kMakerDrive.serial, 1}, 0, 0, 0, 91)};
  const HistorySeries series = SeriesOf(rows, kMakerDrive, HistoryGraph::Temperature);
  ASSERT_EQ(series.points.size(), 2u);
  EXPECT_EQ(series.step, kHistorySampleStep);
  EXPECT_EQ(series.points[0].min, 35);
  EXPECT_EQ(series.points[0].max, 47);
  EXPECT_EQ(series.points[0].value, 40);
  EXPECT_EQ(series.points[1].span, 0);
  EXPECT_EQ(series.points[1].value, 41);
  EXPECT_TRUE(
      SeriesOf(rows, {"QUORVAN", kMakerDrive.serial, 0}, HistoryGraph::Life).points.empty());
}

// A history database of its own in the temporary folder, removed afterwards.
class HistoryPageTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path = std::string(folder) + "kestrel-history-page-" + std::to_string(GetCurrentProcessId()) +
           ".db";
    Remove();
  }
  void TearDown() override {
    AppTest::TearDown();
    Remove();
  }
  void Remove() {
    for (const char* end : {"", "-wal", "-shm"}) DeleteFileA((path + end).c_str());
  }

  // Samples of `drive` every `every` seconds over the `span` before kNow, each with
  // temperature `celsius`.
  void Write(const DriveKey& drive, int64_t span, int64_t every, int celsius) {
    HistoryStore store;
    ASSERT_EQ(store.Open(path), HistoryOutcome::Ok);
    for (int64_t utc = kNow - span; utc <= kNow; utc += every) {
      HistorySample sample;
      sample.utc = utc;
      sample[Measure::Temperature] = celsius;
      sample[Measure::Life] = 90;
      sample[Measure::HostBytesWritten] = (utc - (kNow - span)) * 1000;
      ASSERT_EQ(store.Write(drive, sample), HistoryOutcome::Ok);
    }
    store.Close();
  }

  // The window on the demo PC with this database and clock, the maker's drive chosen.
  TfrmMainForm& StartWithHistory() {
    apptest::UseMachine("demo");
    Start();
    form->historyPage.databasePath = path;
    form->historyPage.clock = [] { return kNow; };
    Choose("QUORVAN ZR-256T3A");
    return *form;
  }

  void Choose(const std::string& model) {
    const int index = apptest::IndexOfModel(*form, model);
    ASSERT_GE(index, 0) << model;
    form->cboDrives->SetItemIndex(index);
    form->cboDrivesChange(form->cboDrives);
    ASSERT_TRUE(apptest::Settle(*form));
  }

  ui::TTimeGraph& Graph() { return *form->historyPage.controls.graph; }

  std::vector<double> ShownValues() {
    std::vector<double> values;
    for (const ui::TimePoint& point : Graph().Shown()) values.push_back(point.value);
    return values;
  }

  std::string path;
};

TEST_F(HistoryPageTest, TilesEnterAndTheSmartLinkOpenTheirGraphAndEscGoesBack) {
  Write(kMakerDrive, 6 * kHour, kHour, 41);
  StartWithHistory();
  const struct {
    const char* what;
    ui::TControl* (*opener)(TfrmMainForm& form);
    int tab;  // the page the opener is on
    HistoryGraph graph;
  } cases[] = {
      {"temperature tile", [](TfrmMainForm& f) -> ui::TControl* { return f.lbTemperatureTile; }, 1,
       HistoryGraph::Temperature},
      {"health tile", [](TfrmMainForm& f) -> ui::TControl* { return f.lbHealthTile; }, 1,
       HistoryGraph::Life},
      {"S.M.A.R.T. page link", [](TfrmMainForm& f) -> ui::TControl* { return f.lbSmartHistory; }, 7,
       HistoryGraph::Temperature},
  };
  // The first focus activates the window, whose first activation shows the status page:
  // let it pass before the page is opened.
  form->FocusControl(form->lbTemperatureTile);
  apptest::PumpUntil([&] { return !form->notYetActivated; }, 3000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->ShowTab(c.tab);
    form->historyPage.ChooseGraph(HistoryGraph::WrittenPerDay);  // not what the opener shows
    ui::TControl* opener = c.opener(*form);
    ASSERT_TRUE(opener->TabStop);
    form->FocusControl(opener);
    ASSERT_TRUE(form->KeyDown(VK_RETURN));
    ASSERT_TRUE(apptest::Settle(*form));
    EXPECT_EQ(form->CurrentTab(), TfrmMainForm::kHistoryTab);
    EXPECT_TRUE(form->plTab[TfrmMainForm::kHistoryTab]->Visible);
    EXPECT_EQ(form->historyPage.Graph(), c.graph);
    EXPECT_EQ(Graph().Shown().size(), 7u);
    EXPECT_EQ(Graph().AccessibleName, form->Text(131 + static_cast<int>(c.graph)));
    ASSERT_TRUE(form->KeyDown(VK_ESCAPE));
    EXPECT_EQ(form->CurrentTab(), 1) << "Esc on the history page goes back to the status page";
  }
}

TEST_F(HistoryPageTest, ShowsTheChosenDrivesRowsOnly) {
  // The same database holds the second disk's samples, a drive of the same model with
  // another serial number and one of another model with the same serial number; none may
  // reach the maker drive's graph.
  Write(kMakerDrive, 2 * kDay, kHour, 41);
  Write(kHalon, 2 * kDay, kHour / 2, 70);
  Write({kMakerDrive.model, "QV99X0000000", 0}, 2 * kDay, kHour, 80);
  Write({"QUORVAN ZR-256T3R", kMakerDrive.serial, 0}, 2 * kDay, kHour, 85);
  StartWithHistory();
  form->OpenHistory(HistoryGraph::Temperature);
  ASSERT_TRUE(apptest::Settle(*form));
  EXPECT_EQ(ShownValues(), std::vector<double>(49, 41));

  Choose("Halon 512GB");  // on the page: the other drive's own graph
  EXPECT_EQ(ShownValues(), std::vector<double>(97, 70));
}

TEST_F(HistoryPageTest, AReadWhoseDriveIsNoLongerChosenIsDropped) {
  Write(kMakerDrive, kDay, kHour, 41);
  StartWithHistory();
  // The history lane is held, so the page's read is still to come when the drive changes.
  auto release = std::make_shared<std::atomic<bool>>(false);
  form->lanes->Post(DriveLanes::kHistory, [release](DriveContext&) -> DriveLanes::Done {
    while (!*release) Sleep(5);
    return nullptr;
  });
  form->OpenHistory(HistoryGraph::Temperature);
  form->ShowTab(1);  // back to the status page, where choosing a drive reads no history
  const int halon = apptest::IndexOfModel(*form, "Halon 512GB");
  form->cboDrives->SetItemIndex(halon);
  form->cboDrivesChange(form->cboDrives);
  *release = true;
  ASSERT_TRUE(apptest::Settle(*form));
  EXPECT_TRUE(Graph().Shown().empty()) << "the maker drive's rows were shown for the Halon";
}

TEST_F(HistoryPageTest, WithoutHistoryThePageSaysSo) {
  const struct {
    const char* what;
    std::function<void()> prepare;
    int text;
    bool logged;
  } cases[] = {
      {"no database", [] {}, 139, false},
      {"another drive's samples only", [this] { Write(kHalon, kDay, kHour, 70); }, 139, false},
      {"a file that is no database",
       [this] { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); }, 145, true},
  };
  StartWithHistory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Remove();
    c.prepare();
    form->commandLog.clear();
    form->OpenHistory(HistoryGraph::Temperature);
    ASSERT_TRUE(apptest::Settle(*form));
    EXPECT_TRUE(Graph().Shown().empty());
    EXPECT_EQ(Graph().EmptyText, form->Text(c.text));
    EXPECT_FALSE(Graph().EmptyText.empty());
    bool logged = false;
    for (const auto& line : form->commandLog)
      logged = logged || line.message.rfind("History not read: ", 0) == 0;
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(HistoryPageTest, RangeButtonsChangeWhatIsAskedAndShown) {
  Write(kMakerDrive, 40 * kDay, 6 * kHour, 41);
  StartWithHistory();
  form->OpenHistory(HistoryGraph::Temperature);
  ASSERT_TRUE(apptest::Settle(*form));
  const struct {
    HistoryPage::Range range;
    int64_t since;  // a day before the range: the first day's bytes need the day before
    size_t shown;
  } cases[] = {
      {HistoryPage::kDay, kNow - 2 * kDay, 5},
      {HistoryPage::kWeek, kNow - 8 * kDay, 29},
      {HistoryPage::kMonth, kNow - 31 * kDay, 121},
      {HistoryPage::kAll, INT64_MIN, 0},  // every row: counted below
  };
  size_t previous = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    form->historyPage.controls.ranges[c.range]->Click();
    ASSERT_TRUE(apptest::Settle(*form));
    EXPECT_EQ(form->historyPage.ChosenRange(), c.range);
    EXPECT_EQ(form->historyPage.asked.since, c.since);
    EXPECT_EQ(form->historyPage.asked.drive, kMakerDrive.serial);
    EXPECT_TRUE(form->historyPage.controls.ranges[c.range]->AccessibleChecked);
    if (c.shown) {
      EXPECT_EQ(Graph().Shown().size(), c.shown);
    }
    EXPECT_GT(Graph().Shown().size(), previous);
    previous = Graph().Shown().size();
  }
  // The whole history begins with the first sample, forty days back (older samples are
  // kept as hour summaries).
  EXPECT_EQ(Graph().Shown().front().utc, kNow - 40 * kDay);
  EXPECT_EQ(Graph().Shown().front().span, kHour);
}

}  // namespace
