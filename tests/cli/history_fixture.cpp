// Writes a health history for the JSON schema check (validate_json.py): an ATA drive and an
// NVMe namespace, hours summarised by the retention beside fresh samples, and counters past
// 2^53, which kestrel-cli history --json must print as decimal text.
//   kestrel_history_fixture FILE
#include <cstdio>
#include <filesystem>

#include "history/HistoryStore.h"
#include "history/UtcTime.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrel_history_fixture FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  const DriveKey ata{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
  const DriveKey nvme{"QUORVAN NV-1T", "QN0001", 1};
  const int64_t start = *ParseUtc("2026-10-01");
  const int64_t now = start + 40 * 86400;  // the first day's samples are past 30 days
  HistoryStore store;
  if (store.Open(path) != HistoryOutcome::Ok) return 1;
  for (int64_t utc : {start, start + 1200, start + 2400, now - 600, now}) {
    HistorySample sample;
    sample.utc = utc;
    sample[Measure::Temperature] = 30 + static_cast<int>((utc / 600) % 7);
    sample[Measure::PowerOnHours] = 1200;
    sample[Measure::Reallocated] = 2;
    sample[Measure::Pending] = 0;
    sample[Measure::Life] = 97;
    sample.raw = {{"C2", 31}, {"09", 1200}};
    if (store.Write(ata, sample) != HistoryOutcome::Ok) return 1;
    sample[Measure::Reallocated].reset();
    sample[Measure::Pending].reset();
    sample[Measure::PowerOnHours] = (int64_t{1} << 53) + 7;
    sample[Measure::HostBytesRead] = (int64_t{1} << 62) + 1;
    sample[Measure::HostBytesWritten] = (int64_t{1} << 60) + 3;
    sample[Measure::MediaErrors] = 0;
    sample[Measure::CriticalWarning] = 0;
    sample[Measure::AvailableSpare] = 100;
    sample.raw = {{"unsafe_shutdowns", (uint64_t{1} << 63) + 5}};
    if (store.Write(nvme, sample) != HistoryOutcome::Ok) return 1;
  }
  return store.Compact(now) == HistoryOutcome::Ok ? 0 : 1;
}
