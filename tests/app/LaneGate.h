// Holds a drive lane of the window, so that work posted to it stays in flight while a test
// does what the user would meanwhile.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tests/app/AppTest.h"

namespace apptest {

// Holds one lane: work posted to it after the gate waits until the gate opens (or goes).
class LaneGate {
 public:
  LaneGate(TfrmMainForm& form, const std::string& lane) : state_(std::make_shared<State>()) {
    auto state = state_;
    form.lanes->Post(lane, [state](DriveContext&) {
      state->entered = true;
      while (!state->open) Sleep(2);
      return DriveLanes::Done();
    });
    EXPECT_TRUE(PumpUntil([state] { return state->entered.load(); }));
  }
  ~LaneGate() { Open(); }
  void Open() { state_->open = true; }

 private:
  struct State {
    std::atomic<bool> entered{false}, open{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace apptest
