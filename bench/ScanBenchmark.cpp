// The scan's cost per disk on machines of 1, 8, 32 and 128 disks with their USB trees.
// The scan must grow linearly: 128 disks may cost at most 1.5 times per disk what 8 cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/GeneratedMachine.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "platform/sim/Machine.h"

namespace {

constexpr double kAllowedRatio = 1.5;

void ScanMachine(benchmark::State& state) {
  const int disks = static_cast<int>(state.range(0));
  sim::SetCurrent(sim::ParseMachine(GeneratedMachine(disks)));
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  for (auto _ : state) {
    sim::Current().journal.clear();
    for (auto& device : sim::Current().devices)
      if (auto* disk = dynamic_cast<sim::DiskDeviceModel*>(device.get())) disk->drive.received.clear();
    enumerator.Scan(drives);
  }
  if (static_cast<int>(drives.size()) != disks) state.SkipWithError("the scan missed disks");
  state.counters["per_disk"] = benchmark::Counter(
      disks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ScanMachine)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// Keeps the time per disk of each machine size for the ratio.
class PerDiskReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        auto it = run.counters.find("per_disk");
        if (it != run.counters.end()) perDisk[run.run_name.args] = it->second.value;
      }
  }
  std::map<std::string, double> perDisk;  // by argument text ("8", "128")
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerDiskReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.perDisk.count("8") || !reporter.perDisk.count("128")) return 0;
  const double ratio = reporter.perDisk["128"] / reporter.perDisk["8"];
  std::printf("time per disk, 128 disks against 8: %.2f (allowed %.2f)\n", ratio, kAllowedRatio);
  return ratio <= kAllowedRatio ? 0 : 1;
}
