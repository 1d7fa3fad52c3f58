#include "platform/sim/TimedEventRunner.h"

#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"

namespace sim {

void TimedEventRunner::Start(std::vector<TimedEvent> events) {
  Stop();
  stopping_ = false;
  thread_ = std::thread(&TimedEventRunner::Run, this, std::move(events),
                        std::chrono::steady_clock::now());
}

void TimedEventRunner::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TimedEventRunner::Run(std::vector<TimedEvent> events,
                           std::chrono::steady_clock::time_point start) {
  for (const TimedEvent& event : events) {
    const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(event.at));
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
    }
    std::vector<DeviceNotice> notices;
    {
      std::lock_guard<std::recursive_mutex> guard(Lock());
      notices = ApplyTimedEvent(Current(), event);
    }
    // Posted outside the machine's lock, as a PC's broadcast comes after the change.
    for (const DeviceNotice& notice : notices) PostDeviceChange(notice.arrival, notice.volumeRoots);
  }
}

void StartTimedEvents() {
  static TimedEventRunner runner;
  std::vector<TimedEvent> events;
  {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    events = Current().timedEvents;
  }
  if (!events.empty()) runner.Start(std::move(events));
}

}  // namespace sim
