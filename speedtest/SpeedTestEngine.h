// The sequential read/write test behind SpeedTestDll.dll and kestrel-speedtest.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "speedtest/SpeedTestStatus.h"

namespace speedtest {

class SpeedTestEngine {
 public:
  static constexpr uint64_t kDefaultBytes = uint64_t{1} << 30;  // the test file: 1 GiB
  static constexpr uint32_t kBlockBytes = 1u << 20;             // one request: 1 MiB
  static constexpr int kInFlight = 4;                           // requests in flight
  static constexpr char kFileName[] = "speedtest.dat";

  // testBytes is rounded up to whole blocks; the volume needs that much free space.
  explicit SpeedTestEngine(uint64_t testBytes = kDefaultBytes);
  SpeedTestEngine(const SpeedTestEngine&) = delete;
  SpeedTestEngine& operator=(const SpeedTestEngine&) = delete;
  ~SpeedTestEngine();  // stops a running test and waits for it

  // Starts the test on root in the background. False, and nothing written, when root is not
  // a volume root, the volume lacks the free space, a test still runs, or the folder or
  // the file cannot be made new there (something planted in their place is left alone).
  bool Start(const std::string& root);
  // Copies the current figures; true while the test runs. Never waits.
  bool Status(StatusRecord& record) const;
  // Ends a running test; returns once its file is gone.
  void Stop();

  uint64_t TestBytes() const { return testBytes_; }
  // The file of the last started test (gone once the test has ended).
  const std::string& FilePath() const { return file_; }

 private:
  void Run(class TestFile& file);
  // Moves the whole file in one direction with kInFlight requests in flight, moving the
  // progress from `from` to `to`; the seconds it took, or a negative value on failure or stop.
  double Transfer(class TestFile& file, bool write, double from, double to);

  const uint64_t testBytes_;
  std::string folder_, file_;
  std::atomic<double> progress_{0}, writeMBs_{0}, readMBs_{0};
  std::atomic<bool> stopRequested_{false};
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;  // under mutex_
};

}  // namespace speedtest
