// The cost of drawing the health history against the plain dashboard, in one run under Wine
// (GDI, as the window draws): the main window on the simulated demo PC painted into its back
// buffer on the status page, and on the history page with five years of hourly history as
// the retention keeps it (30 days of samples, hour summaries for the year before, day
// summaries before that), over the whole history and over a week; and the series built from
// those rows (the window thread's work when another graph is chosen). With repetitions
// (interleaved, so that a busy moment of the machine falls on both), prints the median and
// quartiles of the per-repetition ratios to the dashboard's paint, and the difference
// against one 60 Hz frame.
//   tools/with-display.sh tools/wine-run.sh build/win64/bench/windows/kestrel_graph_bench.exe
//       --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "platform/sim/Machine.h"
#include "ui/Application.h"

namespace {

constexpr int64_t kHour = 3600, kDay = 86400;
constexpr int64_t kNow = 1796083200;  // 2026-12-01 00:00 UTC
const DriveKey kDrive{"QUORVAN ZR-256T3A", "QV23A0456781", 0};

// Five years of rows of one drive sampled around the clock, as the history keeps them.
std::vector<HistoryRow> FiveYearsOfRows() {
  std::vector<HistoryRow> rows;
  const size_t temperature = static_cast<size_t>(Measure::Temperature);
  auto add = [&](int64_t utc, int64_t span) {
    HistoryRow row;
    row.drive = kDrive;
    row.utc = utc;
    row.span = span;
    const int64_t celsius = 30 + (utc / kHour) % 15;
    row.last[temperature] = celsius;
    row.min[temperature] = span ? celsius - 3 : celsius;
    row.max[temperature] = span ? celsius + 4 : celsius;
    rows.push_back(row);
  };
  const int64_t start = kNow - 5 * 365 * kDay, hours = kNow - 365 * kDay,
                samples = kNow - 30 * kDay;
  for (int64_t utc = start; utc < hours; utc += kDay) add(utc, kDay);
  for (int64_t utc = hours; utc < samples; utc += kHour) add(utc, kHour);
  for (int64_t utc = samples; utc <= kNow; utc += kHour) add(utc, 0);
  return rows;
}

void Settle(TfrmMainForm& form) {
  while (!form.lanes->Idle()) {
    ui::Application->ProcessMessages();
    Sleep(5);
  }
}

std::unique_ptr<TfrmMainForm> window;
std::vector<HistoryRow> rows;

void ShowStatusPage() { window->ShowTab(1); }

// The history page with the five years' temperature, over the last `days` (0: all).
void ShowHistoryPage(int64_t days) {
  window->OpenHistory(HistoryGraph::Temperature);
  Settle(*window);
  HistorySeries series = SeriesOf(rows, kDrive, HistoryGraph::Temperature);
  const int64_t from = days ? kNow - days * kDay : series.points.front().utc;
  ui::TTimeGraph& graph = *window->historyPage.controls.graph;
  graph.SetSeries(std::move(series.points), series.step);
  graph.SetRange(from, kNow);
}

void BM_DashboardPaint(benchmark::State& state) {
  ShowStatusPage();
  for (auto _ : state) window->PaintNow();
}

void BM_HistoryPagePaint(benchmark::State& state) {
  ShowHistoryPage(state.range(0));
  state.counters["points"] = static_cast<double>(window->historyPage.controls.graph->Shown().size());
  for (auto _ : state) window->PaintNow();
  ShowStatusPage();
}

void BM_FiveYearSeriesFromRows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SeriesOf(rows, kDrive, HistoryGraph::Temperature));
  state.counters["rows"] = static_cast<double>(rows.size());
}

BENCHMARK(BM_DashboardPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPagePaint)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveYearSeriesFromRows)->Unit(benchmark::kMillisecond);

// Keeps each repetition's real time per iteration, by benchmark, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        milliseconds[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> milliseconds;
};

// The value at `share` (0 ... 1) of the sorted values.
double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * (values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ui::Application->Initialize();
  sim::LoadMachine("demo");
  window = std::make_unique<TfrmMainForm>(
      TfrmMainForm::StartInfo{{}, "C:\\Program Files\\Kestrel\\kestrel-sim.exe"});
  ui::Application->MainForm = window.get();
  window->FormCreate();
  window->historyPage.databasePath.clear();  // the rows are given to the graph, not read
  window->Show();
  Settle(*window);
  rows = FiveYearsOfRows();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::vector<double>& dashboard = reporter.milliseconds["BM_DashboardPaint"];
  for (const char* name : {"BM_HistoryPagePaint/0", "BM_HistoryPagePaint/7"}) {
    const std::vector<double>& page = reporter.milliseconds[name];
    const size_t rounds = std::min(page.size(), dashboard.size());
    if (rounds == 0) continue;
    std::vector<double> ratios, beyond;
    for (size_t i = 0; i < rounds; ++i) {
      ratios.push_back(page[i] / dashboard[i]);
      beyond.push_back(page[i] - dashboard[i]);
    }
    std::printf(
        "%s over %zu rounds: %.2f ms against the dashboard's %.2f ms (medians); ratio "
        "%.2f (quartiles %.2f ... %.2f); %.2f ms beyond the dashboard's paint, one 60 Hz "
        "frame being %.1f ms\n",
        name, rounds, Quantile(page, 0.5), Quantile(dashboard, 0.5), Quantile(ratios, 0.5),
        Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(beyond, 0.5), 1000.0 / 60);
  }
  ui::Application->MainForm = nullptr;
  window.reset();
  benchmark::Shutdown();
  return 0;
}
