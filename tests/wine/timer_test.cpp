// Timers tick while the user-interface thread pumps and stop when disabled.
#include "tests/wine/UiTest.h"
#include "ui/Timer.h"

namespace {

using namespace ui;

TEST(TimerTest, TicksWhileEnabledAndStopsWhenDisabled) {
  TTimer timer(20, false);
  int ticks = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  };
  uitest::Pump(100);
  EXPECT_EQ(ticks, 0) << "created disabled";

  timer.Enabled = true;
  ASSERT_TRUE(uitest::PumpUntil([&] { return ticks >= 3; }, 2000));

  timer.Enabled = false;
  int stoppedAt = ticks;
  uitest::Pump(150);
  EXPECT_EQ(ticks, stoppedAt);
}

TEST(TimerTest, HandlerMayStopItsOwnTimer) {
  TTimer timer(10, true);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    timer.Enabled = false;  // the animation ticks do this
  };
  uitest::Pump(200);
  EXPECT_EQ(ticks, 1);
}

TEST(TimerTest, LongIntervalDoesNotTickEarly) {
  TTimer slow(60000, true);
  int ticks = 0;
  slow.OnTimer = [&](TObject*) { ++ticks; };
  uitest::Pump(100);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
