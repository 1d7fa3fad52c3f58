// A drive's own self-test as it runs in simulated time: started, ended when its time is up
// (passed, or failed at a fraction of its run with a failing LBA), aborted by the host or
// interrupted by a power loss. The ATA drive and the NVMe controller each lay its history
// out in their own log pages.
//
// Fixture, inside a disk: "selfTest": {"shortSeconds" (120), "extendedSeconds" (3600),
//   "failLba" (absent: tests pass), "failAt" (0.5 of the run), "powerOnHours" (1000 at the
//   machine's start), "extendedLog" (ATA: the general purpose log with log 07h), "past" (tests
//   that ended before the machine's start, oldest first: {"test": "short"|"extended", "end":
//   "passed"|"failed"|"aborted"|"interrupted", "remainingPercent", "powerOnHours",
//   "failingLba"}), "realTime" (tests take real seconds, for scripts that watch a window)}.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

enum class SelfTestEnd { Passed, Aborted, Interrupted, Failed };

struct SelfTestOutcome {
  uint8_t test = 0;  // 1 short, 2 extended
  SelfTestEnd end = SelfTestEnd::Passed;
  int remainingPercent = 0;  // of the run, when it ended
  uint64_t powerOnHours = 0;
  uint64_t failingLba = 0;   // for Failed
};

class SelfTestModel {
 public:
  bool supported = false;
  bool extendedLog = false;
  double shortSeconds = 120, extendedSeconds = 3600;
  bool failing = false;
  uint64_t failLba = 0;
  double failAt = 0.5;
  uint64_t powerOnHours = 1000;
  bool realTime = false;  // the times pass in real seconds, counted from the machine's start

  // A test that ended before the machine's start, after those added before it.
  void AddPast(const SelfTestOutcome& outcome) { history_.push_back(outcome); }
  void Start(uint8_t test, double now);
  // False when no test runs.
  bool Abort(double now);
  // Power lost (the disk pulled out or power cycled): a running test ends interrupted.
  void Interrupt(double now);
  bool Running(double now);
  uint8_t RunningTest(double now);
  int PercentDone(double now);
  // Oldest first.
  const std::vector<SelfTestOutcome>& History(double now);
  uint64_t HoursAt(double now) const { return powerOnHours + static_cast<uint64_t>(now / 3600); }

 private:
  // The time the model goes by: `simulated`, or the real seconds since the model was made.
  double Clock(double simulated) const;
  void Settle(double now);
  void End(SelfTestEnd end, double now, double at);
  bool running_ = false;
  uint8_t test_ = 0;
  double started_ = 0, duration_ = 0;
  std::vector<SelfTestOutcome> history_;
  std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
};

}  // namespace sim
