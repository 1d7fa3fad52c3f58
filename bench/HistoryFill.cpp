// Fills a history database as years of the program running would: N drives (half of them
// ATA with 24 attributes, half NVMe with the whole health log), a sample of each every
// interval, the retention applied as the store applies it. Prints the file's size, so that
// the size for 8 drives over 5 years is measured, not guessed; the end-to-end checks use it
// for a week of samples of one drive named as the simulated machine names it (--model and
// --serial: every drive is then an ATA drive of that model, the first with that serial
// number), with the program not running for --pause hours in the middle.
//   kestrel_history_fill DB [--drives 8] [--days 1826] [--interval 3600] [--start 2021-01-01]
//                           [--model MODEL --serial SERIAL] [--pause HOURS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "history/HistoryStore.h"
#include "history/UtcTime.h"

namespace {

HistorySample AtaSample(int drive, int64_t utc, int64_t hour) {
  HistorySample sample;
  sample.utc = utc;
  sample[Measure::Temperature] = 30 + (hour + drive) % 15;
  sample[Measure::Life] = 100 - hour / 876;  // 10 % a year
  sample[Measure::PowerOnHours] = hour;
  sample[Measure::HostBytesWritten] = hour * 3'000'000'000LL;
  sample[Measure::HostBytesRead] = hour * 5'000'000'000LL;
  sample[Measure::Reallocated] = hour / 5000;
  sample[Measure::Pending] = 0;
  static const char* const kIds[] = {"01", "05", "09", "0C", "A1", "A2", "A3", "A4",
                                     "A5", "A6", "A7", "A8", "A9", "AA", "AB", "AC",
                                     "AD", "AE", "B4", "BB", "C2", "C3", "C4", "F1"};
  uint64_t value = static_cast<uint64_t>(hour) * 7919;
  for (const char* id : kIds) sample.raw.push_back({id, value++ % 1'000'000'007});
  return sample;
}

HistorySample NvmeSample(int drive, int64_t utc, int64_t hour) {
  HistorySample sample = AtaSample(drive, utc, hour);
  sample[Measure::Reallocated].reset();
  sample[Measure::Pending].reset();
  sample[Measure::MediaErrors] = 0;
  sample[Measure::CriticalWarning] = 0;
  sample[Measure::AvailableSpare] = 100;
  sample.raw.resize(17);  // the health log's fields
  return sample;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kestrel_history_fill DB [--drives N] [--days N] [--interval SECONDS] "
               "[--start YYYY-MM-DD] [--model MODEL --serial SERIAL] [--pause HOURS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  const std::string path = argv[1];
  int drives = 8;
  int64_t days = 1826, interval = 3600, start = *ParseUtc("2021-01-01"), pauseHours = 0;
  std::string model, serial;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--drives")
      drives = std::atoi(value.c_str());
    else if (option == "--days")
      days = std::atoll(value.c_str());
    else if (option == "--interval")
      interval = std::atoll(value.c_str());
    else if (option == "--start" && ParseUtc(value))
      start = *ParseUtc(value);
    else if (option == "--model")
      model = value;
    else if (option == "--serial")
      serial = value;
    else if (option == "--pause")
      pauseHours = std::atoll(value.c_str());
    else
      return Usage();
  }
  if (drives < 1 || days < 1 || interval < 1 || pauseHours < 0 || model.empty() != serial.empty())
    return Usage();
  HistoryStore store;
  if (store.Open(path) != HistoryOutcome::Ok) {
    std::fprintf(stderr, "kestrel_history_fill: %s\n",
                 store.TakeNotice().value_or("cannot open").c_str());
    return 1;
  }
  const int64_t end = start + days * 86400;
  const int64_t pauseStart = start + (end - start) / 2, pauseEnd = pauseStart + pauseHours * 3600;
  int64_t written = 0;
  for (int64_t utc = start; utc < end; utc += interval) {
    if (utc >= pauseStart && utc < pauseEnd) continue;  // the program did not run
    const int64_t hour = (utc - start) / 3600;
    for (int d = 0; d < drives; ++d) {
      const bool nvme = model.empty() && d % 2 == 1;
      const DriveKey key =
          !model.empty() ? DriveKey{model, d == 0 ? serial : serial + "-" + std::to_string(d), 0}
          : DriveKey{nvme ? "QUORVAN NV-1T" : "QUORVAN ZR-256T3A", "QVGEN" + std::to_string(d),
                     nvme ? 1u : 0u};
      const HistorySample sample = nvme ? NvmeSample(d, utc, hour) : AtaSample(d, utc, hour);
      if (store.Write(key, sample) != HistoryOutcome::Ok) {
        std::fprintf(stderr, "kestrel_history_fill: %s\n",
                     store.TakeNotice().value_or("write failed").c_str());
        return 1;
      }
      ++written;
    }
  }
  store.Close();  // checkpoints the log into the file
  const auto bytes = std::filesystem::file_size(path);
  std::printf("%lld samples of %d drives over %lld days (%s to %s): %s is %.1f MB\n",
              static_cast<long long>(written), drives, static_cast<long long>(days),
              UtcText(start).c_str(), UtcText(end).c_str(), path.c_str(), bytes / 1e6);
  return 0;
}
