// The cost of the history at a status refresh, without and with the sample, and the ratio of
// the two from the same run (goal: at most 1.05), on the demo machine's first drive:
//   Refresh        the refresh's S.M.A.R.T. read, and the store's write of its sample;
//   StatusRefresh  the window's path: the whole status read (ReadDriveStatus, what the
//                  window's drive lane does), and what the history lane then does with the
//                  sample (the write, the alerts' rules, their memory kept when it changed).
// The simulated drive answers in microseconds where a real one takes milliseconds, so the
// ratio here is the worst case: the store's cost against the cheapest refresh there is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveStatusRead.h"
#include "history/DriveSamples.h"
#include "history/HistoryStore.h"
#include "history/StatusSample.h"
#include "platform/sim/Machine.h"

namespace {

constexpr double kGoalRatio = 1.05;

// A database of its own for a benchmark, none left from an earlier run; removed by Remove.
std::string FreshDatabase() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "kestrel-bench-history.db").string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  return path;
}

void Remove(HistoryStore& store, const std::string& path) {
  store.Close();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void Refresh(benchmark::State& state) {
  const bool writeSample = state.range(0) != 0;
  sim::LoadMachine("demo");
  const std::string path = FreshDatabase();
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
  Remove(store, path);
}

BENCHMARK(Refresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void StatusRefresh(benchmark::State& state) {
  const bool writeSample = state.range(0) != 0;
  sim::LoadMachine("demo");
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  enumerator.Scan(drives);
  if (drives.empty()) {
    state.SkipWithError("the scan found no drive");
    return;
  }
  const _HARD_DRIVE drive = drives[0];
  const std::string path = FreshDatabase();
  HistoryStore store;
  if (store.Open(path) != HistoryOutcome::Ok) state.SkipWithError("the store did not open");
  AlertMonitor monitor;
  std::vector<AlertMemory> kept;
  DiskDevice device;
  int64_t utc = 1'800'000'000;
  for (auto _ : state) {
    CommandLog log;
    const DriveStatus status = ReadDriveStatus(device, log, drive, false);
    if (status.path == StatusPath::None) state.SkipWithError("the status read found no family");
    if (writeSample) {
      const AlertReading reading = ReadingOfStatus(drive, status, utc++, 70);
      if (store.Write(reading.drive, reading.sample) != HistoryOutcome::Ok)
        state.SkipWithError("the write failed");
      monitor.Observe(reading);
      std::vector<AlertMemory> memory = monitor.Memory();
      if (memory != kept && store.SaveAlerts(memory) == HistoryOutcome::Ok)
        kept = std::move(memory);
    }
  }
  Remove(store, path);
}

BENCHMARK(StatusRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        perRefresh[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
  }
  // By benchmark, then by argument: "0" without, "1" with the sample.
  std::map<std::string, std::map<std::string, double>> perRefresh;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (auto& [name, times] : reporter.perRefresh) {
    if (!times.count("0") || !times.count("1")) continue;
    std::printf(
        "%s with the sample written against without: %.2f (goal %.2f on a real drive; "
        "the history adds %.1f us)\n",
        name.c_str(), times["1"] / times["0"], kGoalRatio, times["1"] - times["0"]);
  }
  return 0;
}
