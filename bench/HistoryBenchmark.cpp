// The cost of the history at a status refresh: the refresh's S.M.A.R.T. read of the demo
// machine's first drive, without and with writing its sample to the store, and the ratio of
// the two from the same run (goal: at most 1.05). The simulated drive answers in
// microseconds where a real one takes milliseconds, so the ratio here is the worst case:
// the store's cost against the cheapest refresh there is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "disklib/device/DiskDevice.h"
#include "history/DriveSamples.h"
#include "history/HistoryStore.h"
#include "platform/sim/Machine.h"

namespace {

constexpr double kGoalRatio = 1.05;

void Refresh(benchmark::State& state) {
  const bool writeSample = state.range(0) != 0;
  sim::LoadMachine("demo");
  const std::string path =
      (std::filesystem::temp_directory_path() / "kestrel-bench-history.db").string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  HistoryStore store;
  if (store.Open(path) != HistoryOutcome::Ok) state.SkipWithError("the store did not open");
  DiskDevice device;
  _COMMAND_ROUTE route;
  route.OsVersion = 6;
  route.TimeoutSeconds = 60;
  const DriveKey key{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
  int64_t utc = 1'800'000'000;
  for (auto _ : state) {
    CommandLog log;
    std::vector<_SMART_ATTRIBUTE_DATA> attributes;
    device.GetSmartAttributeData("\\\\.\\PhysicalDrive0", log, -1, -1, 13, attributes, route);
    if (attributes.empty()) state.SkipWithError("the S.M.A.R.T. read failed");
    if (writeSample) {
      HistorySample sample;
      sample.utc = utc++;
      sample[Measure::Temperature] = 35;
      sample[Measure::Life] = 97;
      sample.raw = RawFieldsOfSmart(attributes);
      if (store.Write(key, sample) != HistoryOutcome::Ok) state.SkipWithError("the write failed");
    }
  }
  store.Close();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

BENCHMARK(Refresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        perRefresh[run.run_name.args] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> perRefresh;  // by argument: "0" without, "1" with the sample
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.perRefresh.count("0") || !reporter.perRefresh.count("1")) return 0;
  std::printf(
      "refresh with the sample written against without: %.2f (goal %.2f on a real drive; "
      "the store alone adds %.1f us)\n",
      reporter.perRefresh["1"] / reporter.perRefresh["0"], kGoalRatio,
      reporter.perRefresh["1"] - reporter.perRefresh["0"]);
  return 0;
}
