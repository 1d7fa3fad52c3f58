// Stopwatch on the high-resolution performance counter, and waits that keep the user
// interface responsive by pumping messages between readings.
#pragma once

#include <cstdint>

class HiTimer {
 public:
  // The window installs a pump that lets the application process pending messages; until
  // then a wait only reads the counter. The pump decides itself whether the calling thread
  // may pump (the secure-erase worker has no message queue of its own).
  using MessagePump = void (*)();
  static void SetMessagePump(MessagePump pump);

  HiTimer();
  ~HiTimer();

  void Start(bool reset);
  void Stop();
  void Reset();
  double ElapsedSeconds();
  double TotalSeconds() const;
  void WaitSeconds(double seconds);
  void WaitMilliseconds(double milliseconds);
  bool Running() const { return startCount != 0; }

  int64_t frequency = 0;
  int64_t startCount = 0;
  int64_t lastCount = 0;
  int64_t accumulated = 0;
  int64_t overhead = 0;
  uint8_t noCounter = 0;
  volatile uint8_t cancelWait = 0;

 private:
  int64_t Counter() const;
  void WaitUntil(double limit, double scale);
};
