// The graph over time: where a series breaks into runs, which point the readout takes for a
// time, the axes' steps and texts, the squeeze into pixel columns, and the control itself
// (gaps left blank on screen, the readout under the mouse and the keys).
#include <set>

#include "tests/wine/UiTest.h"
#include "ui/Label.h"
#include "ui/TimeGraph.h"

namespace {

using namespace ui;
using uitest::FormTest;

constexpr int64_t kHour = 3600, kDay = 86400;
constexpr int64_t k2026 = 1767225600;  // 2026-01-01 00:00 UTC

TimePoint Summary(int64_t utc, int64_t span, double last, double low, double high) {
  return {utc, span, last, low, high};
}

std::vector<TimePoint> Hourly(int64_t from, int count, double value = 40) {
  std::vector<TimePoint> points;
  for (int i = 0; i < count; ++i) points.push_back(Sample(from + i * kHour, value + i % 3));
  return points;
}

std::vector<std::pair<size_t, size_t>> RunsOf(const std::vector<TimePoint>& points,
                                              int64_t step) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (const Run& run : ContinuousRuns(points, step)) runs.emplace_back(run.first, run.last);
  return runs;
}

TEST(TimeSeriesTest, SeriesBreaksOnlyWhereABreakIsLongerThanTheStep) {
  using Runs = std::vector<std::pair<size_t, size_t>>;
  const struct {
    const char* what;
    std::vector<TimePoint> points;
    int64_t step;
    Runs runs;
  } cases[] = {
      {"no points", {}, kHour, {}},
      {"one point", {Sample(0, 1)}, kHour, {{0, 0}}},
      {"samples exactly a step apart", Hourly(0, 5), kHour, {{0, 4}}},
      {"one second more than the step", {Sample(0, 1), Sample(kHour + 1, 2)}, kHour,
       {{0, 0}, {1, 1}}},
      {"hours one after another: the break counts from an hour's end",
       {Summary(0, kHour, 1, 0, 2), Summary(kHour, kHour, 1, 0, 2),
        Summary(2 * kHour, kHour, 1, 0, 2)},
       kHour / 2,
       {{0, 2}}},
      {"a day the program did not run between day summaries",
       {Summary(0, kDay, 1, 0, 2), Summary(kDay, kDay, 1, 0, 2), Summary(3 * kDay, kDay, 1, 0, 2)},
       2 * kHour,
       {{0, 1}, {2, 2}}},
      {"samples after the last hour summary",
       {Summary(0, kHour, 1, 0, 2), Sample(kHour + 600, 1), Sample(kHour + 4000, 1),
        Sample(10 * kHour, 1)},
       2 * kHour,
       {{0, 2}, {3, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunsOf(c.points, c.step), c.runs);
  }
}

TEST(TimeSeriesTest, ReadoutTakesTheNearestPoint) {
  // Samples at 0 and 100, an hour's summary over 1000 ... 4600, a sample at 5000.
  const std::vector<TimePoint> points = {Sample(0, 1), Sample(100, 2),
                                         Summary(1000, kHour, 3, 2, 4), Sample(5000, 5)};
  const struct {
    const char* what;
    int64_t utc;
    int index;
  } cases[] = {
      {"before the first", -500, 0},     {"on a sample", 100, 1},
      {"nearer the earlier", 140, 1},    {"nearer the later", 900, 2},
      {"as near to both: the later", 50, 1},
      {"inside a summary's hour", 4000, 2},
      {"just after the summary's end", 4650, 2},
      {"after the last", 99999, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NearestPoint(points, c.utc), c.index);
  }
  EXPECT_EQ(NearestPoint({}, 0), -1);
}

TEST(TimeSeriesTest, ValueAxisHasRoundStepsCoveringTheValues) {
  const struct {
    double min, max;
    int maxSteps;
    ValueAxis axis;
  } cases[] = {
      {28, 45, 5, {25, 45, 5}},
      {0, 100, 5, {0, 100, 20}},
      {97, 100, 4, {97, 100, 1}},
      {0.3e12, 2.9e12, 4, {0, 3e12, 1e12}},
      {-3, 7, 5, {-5, 10, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " ... " + std::to_string(c.max));
    const ValueAxis axis = NiceValueAxis(c.min, c.max, c.maxSteps);
    EXPECT_DOUBLE_EQ(axis.low, c.axis.low);
    EXPECT_DOUBLE_EQ(axis.high, c.axis.high);
    EXPECT_DOUBLE_EQ(axis.step, c.axis.step);
  }
  // A flat series still gets an axis around its value.
  const ValueAxis flat = NiceValueAxis(35, 35, 4);
  EXPECT_LT(flat.low, 35);
  EXPECT_GT(flat.high, 35);
}

TEST(TimeSeriesTest, TimeTicksAreWholeHoursDaysOrMonthsWithTheirTexts) {
  const struct {
    const char* what;
    int64_t from, to;
    int maxTicks;
    int64_t step;
    std::vector<std::string> texts;
  } cases[] = {
      {"a day", k2026 + 30 * 60, k2026 + kDay + 30 * 60, 5, 6 * kHour,
       {"06:00", "12:00", "18:00", "00:00"}},
      {"a week from a Thursday: days", k2026, k2026 + 7 * kDay, 8, kDay,
       {"01-01", "01-02", "01-03", "01-04", "01-05", "01-06", "01-07", "01-08"}},
      {"a month in few ticks: Mondays", k2026, k2026 + 31 * kDay, 5, 7 * kDay,
       {"01-05", "01-12", "01-19", "01-26"}},
      {"a year: months", k2026 - 10 * kDay, k2026 + 355 * kDay, 4, 90 * kDay,
       {"2026-01", "2026-04", "2026-07", "2026-10"}},
      {"five years: whole years", k2026 - 4 * 365 * kDay, k2026 + 10 * kDay, 6, 360 * kDay,
       {"2023-01", "2024-01", "2025-01", "2026-01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t step = 0;
    const std::vector<int64_t> ticks = TimeTicks(c.from, c.to, c.maxTicks, step);
    EXPECT_EQ(step, c.step);
    std::vector<std::string> texts;
    for (int64_t tick : ticks) texts.push_back(TimeTickText(tick, step));
    EXPECT_EQ(texts, c.texts);
  }
  EXPECT_EQ(UtcMinuteText(k2026 + 59 * kDay + 14 * kHour + 5 * 60), "2026-03-01 14:05 UTC");
  EXPECT_EQ(UtcMinuteText(951782400), "2000-02-29 00:00 UTC");  // a leap day
}

TEST(TimeSeriesTest, ManyPointsSqueezeIntoColumnsKeepingLowestHighestAndLast) {
  // 100 hourly samples on 10 columns: 10 or 11 samples a column.
  std::vector<TimePoint> points;
  for (int i = 0; i < 100; ++i) points.push_back(Sample(i * kHour, i % 10 == 3 ? 90 : i));
  const std::vector<PlotColumn> columns = PlotColumns(points, {0, 99}, 0, 99 * kHour, 10);
  ASSERT_EQ(columns.size(), 10u);
  double lowest = 1e9, highest = -1e9;
  for (const PlotColumn& column : columns) {
    lowest = std::min(lowest, column.low);
    highest = std::max(highest, column.high);
    EXPECT_LE(column.low, column.last);
    EXPECT_GE(column.high, column.last);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 99);
  EXPECT_EQ(columns.back().last, 99);  // the last sample's value, not the column's highest
  EXPECT_EQ(columns.front().high, 90);  // sample 3's peak is kept inside the first column
  // A summary's band reaches its own lowest and highest value.
  const std::vector<TimePoint> summary = {Summary(0, kHour, 5, 1, 9)};
  const std::vector<PlotColumn> one = PlotColumns(summary, {0, 0}, 0, kHour, 5);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].column, 2);
  EXPECT_EQ(one[0].low, 1);
  EXPECT_EQ(one[0].high, 9);
}

class TimeGraphTest : public FormTest {
 protected:
  static constexpr TColor kLine = 0x00FF00;
  void SetUp() override {
    FormTest::SetUp();
    graph = new TTimeGraph(form.get());
    graph->SetBounds(0, 0, 400, 200);
    graph->LineColor = kLine;
    graph->FormatValue = [](double v) { return std::to_string(static_cast<int>(v)) + " C"; };
    graph->OnReadout = [this](TObject*) { ++readouts; };
  }

  // The columns of the form where the series' line has pixels, as runs of columns side by
  // side.
  int LineStretches() {
    form->PaintNow();
    std::set<int> columns;
    for (int x = 0; x < 400; ++x)
      for (int y = 0; y < 200; ++y)
        if (form->BackBuffer().Pixel(x, y) == kLine) columns.insert(x);
    int stretches = 0, previous = -10;
    for (int x : columns) {
      if (x != previous + 1) ++stretches;
      previous = x;
    }
    return stretches;
  }

  TTimeGraph* graph;
  int readouts = 0;
};

TEST_F(TimeGraphTest, GapsWhereTheProgramDidNotRunAreLeftBlank) {
  // Ten hours, eight hours without samples, ten hours.
  std::vector<TimePoint> points = Hourly(k2026, 10);
  for (const TimePoint& p : Hourly(k2026 + 18 * kHour, 10)) points.push_back(p);
  const struct {
    const char* what;
    int64_t step;
    int stretches;
  } cases[] = {{"hourly samples expected: a gap", 2 * kHour, 2},
               {"a break of eight hours expected: one line", 9 * kHour, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    graph->SetSeries(points, c.step);
    graph->SetRange(k2026, k2026 + 28 * kHour);
    EXPECT_EQ(LineStretches(), c.stretches);
  }
  graph->SetSeries({}, kHour);
  EXPECT_EQ(LineStretches(), 0);
}

// The first sample of a drive (or one between two gaps) shows as a dot the eye finds, not as
// a pixel under the min and max lines that run through it.
TEST_F(TimeGraphTest, ALonePointIsADot) {
  graph->SetSeries({Sample(k2026 + 12 * kHour, 40)}, kHour);
  graph->SetRange(k2026, k2026 + kDay);
  form->PaintNow();
  int pixels = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 200; ++y) pixels += form->BackBuffer().Pixel(x, y) == kLine;
  EXPECT_GE(pixels, 25);
}

TEST_F(TimeGraphTest, RangeLeavesOutPointsOutsideIt) {
  graph->SetSeries(Hourly(k2026, 48), 2 * kHour);
  graph->SetRange(k2026 + 24 * kHour, k2026 + 48 * kHour);
  ASSERT_EQ(graph->Shown().size(), 24u);
  EXPECT_EQ(graph->Shown().front().utc, k2026 + 24 * kHour);
  // A summary that began before the range but reaches into it is shown.
  graph->SetSeries({Summary(k2026, kDay, 1, 0, 2), Sample(k2026 + 2 * kDay, 3)}, kDay);
  graph->SetRange(k2026 + kDay / 2, k2026 + 3 * kDay);
  EXPECT_EQ(graph->Shown().size(), 2u);
}

TEST_F(TimeGraphTest, KeysMoveTheReadoutWhileFocused) {
  graph->SetSeries(Hourly(k2026, 5), 2 * kHour);
  graph->SetRange(k2026, k2026 + 4 * kHour);
  ShowForm();
  form->FocusControl(graph);
  const struct {
    WORD key;
    int index;
  } steps[] = {{VK_LEFT, 4},  // the first key starts at the newest point
               {VK_LEFT, 3}, {VK_HOME, 0}, {VK_LEFT, 0}, {VK_RIGHT, 1},
               {VK_END, 4},  {VK_RIGHT, 4}};
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    uitest::PressKey(s.key);
    EXPECT_EQ(graph->ReadoutIndex(), s.index);
    EXPECT_EQ(form->FocusedControl(), graph);
  }
  EXPECT_EQ(readouts, 5);  // told only when the readout moved
  EXPECT_EQ(graph->ReadoutText(1), "2026-01-01 01:00 UTC  41 C");
  EXPECT_EQ(graph->AccessibleValue(), graph->ReadoutText(4));
}

TEST_F(TimeGraphTest, MouseReadoutShowsThePointUnderItWithItsRange) {
  graph->SetSeries({Sample(k2026, 30), Summary(k2026 + kHour, kHour, 35, 31, 38),
                    Sample(k2026 + 4 * kHour, 33)},
                   2 * kHour);
  graph->SetRange(k2026, k2026 + 4 * kHour);
  ShowForm();
  form->PaintNow();
  const int left = graph->PlotLeft(), right = graph->PlotRight();
  ASSERT_LT(left, right);
  const struct {
    const char* what;
    int x;
    int index;
    const char* text;
  } cases[] = {
      {"left edge", left, 0, "2026-01-01 00:00 UTC  30 C"},
      {"inside the summary's hour", left + (right - left) * 3 / 8, 1,
       "2026-01-01 01:00 UTC  35 C  (31 C \xE2\x80\x93 38 C)"},
      {"right of the plot", right + 2, 2, "2026-01-01 04:00 UTC  33 C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::MoveMouse(form->Handle(), c.x, 100);
    EXPECT_EQ(graph->ReadoutIndex(), c.index);
    EXPECT_EQ(graph->ReadoutText(graph->ReadoutIndex()), c.text);
  }
}

// What the screen-reader hook saw: the window and child of each value change.
std::vector<std::pair<HWND, LONG>> valueChanges;
void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                            DWORD, DWORD) {
  if (event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT)
    valueChanges.emplace_back(window, child);
}

TEST_F(TimeGraphTest, ReadoutMovesAreToldToScreenReaders) {
  // A control before the graph in reading order: the graph is the client's second child.
  auto* first = new TLabel(form.get());
  first->SetBounds(0, 0, 40, 15);
  first->TabStop = true;
  graph->Top = 20;
  graph->SetSeries(Hourly(k2026, 3), 2 * kHour);
  graph->SetRange(k2026, k2026 + 2 * kHour);
  ShowForm();
  valueChanges.clear();
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnValueChange,
                      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  form->FocusControl(graph);
  uitest::PressKey(VK_HOME);
  uitest::PressKey(VK_HOME);  // no move: nothing to tell
  uitest::PumpUntil([] { return !valueChanges.empty(); }, 2000);
  uitest::Pump(100);
  UnhookWinEvent(hook);
  ASSERT_EQ(valueChanges.size(), 1u);
  EXPECT_EQ(valueChanges[0].first, form->Handle());
  EXPECT_EQ(valueChanges[0].second, 2);
}

TEST_F(TimeGraphTest, EmptyGraphSaysSoAndLeavesTheArrowsToTheForm) {
  graph->EmptyText = "No history yet";
  graph->SetSeries({}, kHour);
  EXPECT_EQ(graph->AccessibleValue(), "No history yet");
  EXPECT_FALSE(graph->KeyDown(VK_LEFT));
  EXPECT_EQ(graph->ReadoutIndex(), -1);
}

}  // namespace
