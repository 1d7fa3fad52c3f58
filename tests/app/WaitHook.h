// Stands in for the pump of the drive library's waits (an open's retries, the EEPROM wait of
// a scan): the first wait at which `when` holds runs `action`, as a slow PC serves device
// changes, timers and clicks there. The usual pump is back when the hook goes.
#pragma once

#include <functional>
#include <utility>

#include "disklib/system/HiTimer.h"
#include "ui/Application.h"

namespace apptest {

class WaitHook {
 public:
  explicit WaitHook(std::function<void()> action, std::function<bool()> when = nullptr) {
    action_ = std::move(action);
    when_ = std::move(when);
    HiTimer::SetMessagePump(&Pump);
  }
  ~WaitHook() {
    action_ = nullptr;
    when_ = nullptr;
    HiTimer::SetMessagePump([] { ui::Application->ProcessMessages(); });
  }
  WaitHook(const WaitHook&) = delete;
  WaitHook& operator=(const WaitHook&) = delete;

 private:
  static void Pump() {
    if (action_ && (!when_ || when_())) {
      const std::function<void()> action = std::move(action_);
      action_ = nullptr;
      action();
    }
    ui::Application->ProcessMessages();
  }
  static inline std::function<void()> action_;
  static inline std::function<bool()> when_;
};

}  // namespace apptest
