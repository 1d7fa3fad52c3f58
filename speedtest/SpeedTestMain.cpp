// kestrel-speedtest PATH [--bytes N] [--small-pages]: the library's test on a Linux folder,
// for benchmarks; --small-pages puts the buffers in 4 KiB pages, as fio's and the Windows
// library's are, instead of huge pages.
// Polls the status every 10 ms (often enough to catch a slow answer, seldom enough not to
// take the CPU from the test) and reports the slowest answer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "speedtest/SpeedTestEngine.h"
#include "speedtest/TestFile.h"

int main(int argc, char** argv) {
  std::string path;
  uint64_t bytes = speedtest::SpeedTestEngine::kDefaultBytes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bytes") == 0 && i + 1 < argc) bytes = std::strtoull(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--small-pages") == 0) speedtest::UseHugePages(false);
    else path = argv[i];
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: kestrel-speedtest PATH [--bytes N] [--small-pages]\n");
    return 2;
  }
  speedtest::SpeedTestEngine engine(bytes);
  if (!engine.Start(path)) {
    std::fprintf(stderr, "kestrel-speedtest: cannot run on %s (not a folder, or less than %llu bytes free)\n",
                 path.c_str(), static_cast<unsigned long long>(engine.TestBytes()));
    return 1;
  }
  speedtest::StatusRecord status{};
  double slowest = 0;
  unsigned long long calls = 0;
  for (bool running = true; running; ++calls) {
    const auto begin = std::chrono::steady_clock::now();
    running = engine.Status(status);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - begin;
    if (took.count() > slowest) slowest = took.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("file      %llu bytes, blocks of %u bytes, %d in flight\n",
              static_cast<unsigned long long>(engine.TestBytes()),
              speedtest::SpeedTestEngine::kBlockBytes, speedtest::SpeedTestEngine::kInFlight);
  std::printf("read      %.1f MB/s\nwrite     %.1f MB/s\n", status.readMBs, status.writeMBs);
  std::printf("status    slowest answer %.1f us over %llu calls\n", slowest, calls);
  return status.progress == 100 && status.readMBs > 0 ? 0 : 1;
}
