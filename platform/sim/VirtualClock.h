// Simulated time. The performance counter reads it; drive models and waits advance it,
// so a 10-second retry wait or a 60-second timeout costs no real time.
#pragma once

#include <cstdint>

namespace sim {

class VirtualClock {
 public:
  static constexpr int64_t kFrequency = 10000000;  // ticks per second, as on current Windows

  int64_t Now() const { return ticks_; }
  // Each reading of the counter costs a little simulated time, the way a real reading
  // costs real time; busy waits on the counter therefore make progress.
  int64_t Read() {
    ticks_ += readingCostTicks_;
    return ticks_;
  }
  void AdvanceSeconds(double seconds) { ticks_ += static_cast<int64_t>(seconds * kFrequency); }
  double Seconds() const { return static_cast<double>(ticks_) / kFrequency; }
  void SetReadingCostTicks(int64_t ticks) { readingCostTicks_ = ticks; }

 private:
  int64_t ticks_ = 0;
  int64_t readingCostTicks_ = kFrequency / 1000;  // 1 ms
};

}  // namespace sim
