// Plays a machine's timed events in real time on a thread of its own: each at its time after
// Start(), applied under the machine's lock and followed by the device-change broadcast a PC
// sends (HotPlug.h), while the program's own threads go on calling the machine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sim/TimedEvent.h"

namespace sim {

class TimedEventRunner {
 public:
  TimedEventRunner() = default;
  TimedEventRunner(const TimedEventRunner&) = delete;
  TimedEventRunner& operator=(const TimedEventRunner&) = delete;
  ~TimedEventRunner() { Stop(); }

  // Events in time order, timed from now; a runner already running is stopped first.
  void Start(std::vector<TimedEvent> events);
  // Ends the thread; events not yet due never happen.
  void Stop();

 private:
  void Run(std::vector<TimedEvent> events, std::chrono::steady_clock::time_point start);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Starts the program's runner on the current machine's events (kestrel-sim.exe, once the
// machine is loaded). It stops when the program ends.
void StartTimedEvents();

}  // namespace sim
