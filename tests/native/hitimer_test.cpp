#include "disklib/system/HiTimer.h"

#include <gtest/gtest.h>

#include "platform/sim/Machine.h"
#include "SimFixture.h"

namespace {

class HiTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseMachine("{}"); }
  sim::VirtualClock& clock() { return sim::Current().clock; }
};

TEST_F(HiTimerTest, ElapsedReadingsGrowAndTotalUsesTheLastReading) {
  HiTimer timer;
  timer.Start(true);
  clock().AdvanceSeconds(2);
  const double first = timer.ElapsedSeconds();
  EXPECT_NEAR(first, 2.0, 0.01);
  EXPECT_DOUBLE_EQ(timer.TotalSeconds(), first);  // no new reading, nothing accumulated
  clock().AdvanceSeconds(1);
  EXPECT_GT(timer.ElapsedSeconds(), first);
}

TEST_F(HiTimerTest, TotalSumsStartStopPairsWithoutReset) {
  HiTimer timer;
  timer.Start(false);
  clock().AdvanceSeconds(1.5);
  timer.Stop();
  clock().AdvanceSeconds(100);  // not measured
  timer.Start(false);
  clock().AdvanceSeconds(2.5);
  timer.Stop();
  EXPECT_NEAR(timer.TotalSeconds(), 4.0, 0.001);
  timer.Reset();
  EXPECT_EQ(timer.TotalSeconds(), 0);
}

TEST_F(HiTimerTest, OverheadOfAStartStopPairIsNotCounted) {
  HiTimer timer;
  timer.Start(true);
  timer.Stop();
  EXPECT_EQ(timer.accumulated, 0);
}

TEST_F(HiTimerTest, WaitRunsOnSimulatedTimeAndPumpsMessages) {
  static int pumped = 0;
  pumped = 0;
  HiTimer::SetMessagePump([] { ++pumped; });
  HiTimer timer;
  const double before = clock().Seconds();
  timer.WaitSeconds(10);
  HiTimer::SetMessagePump(nullptr);
  EXPECT_GE(clock().Seconds() - before, 10.0);
  EXPECT_LT(clock().Seconds() - before, 10.1);
  EXPECT_GT(pumped, 0);
}

TEST_F(HiTimerTest, WaitEndsWhenAHandlerCancelsIt) {
  static HiTimer* waiting = nullptr;
  static int pumped = 0;
  pumped = 0;
  HiTimer timer;
  waiting = &timer;
  HiTimer::SetMessagePump([] {
    if (++pumped == 5) waiting->cancelWait = 1;
  });
  const double before = clock().Seconds();
  timer.WaitMilliseconds(500);
  HiTimer::SetMessagePump(nullptr);
  EXPECT_EQ(pumped, 5);
  EXPECT_LT(clock().Seconds() - before, 0.1);
}

TEST_F(HiTimerTest, ZeroWaitReturnsAfterOneReading) {
  static int pumped = 0;
  pumped = 0;
  HiTimer::SetMessagePump([] { ++pumped; });
  HiTimer timer;
  timer.WaitMilliseconds(0);
  HiTimer::SetMessagePump(nullptr);
  EXPECT_EQ(pumped, 0);
  EXPECT_FALSE(timer.Running());
}

TEST_F(HiTimerTest, AThrowingHandlerDoesNotEndTheWait) {
  HiTimer::SetMessagePump([] { throw 1; });
  HiTimer timer;
  const double before = clock().Seconds();
  timer.WaitSeconds(1);
  HiTimer::SetMessagePump(nullptr);
  EXPECT_GE(clock().Seconds() - before, 1.0);
}

}  // namespace
