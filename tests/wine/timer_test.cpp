// Timers tick while the user-interface thread pumps and stop when disabled; the pump that
// HiTimer's waits use runs only on that thread.
#include <atomic>
#include <thread>

#include "disklib/system/HiTimer.h"
#include "tests/wine/UiTest.h"
#include "ui/Timer.h"
#include "ui/WindowClass.h"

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

LRESULT CALLBACK CountingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP) {
    ++*reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

// A window that counts the WM_APP messages it receives.
struct Counter {
  Counter() {
    RegisterWindowClass("KestrelCounter", &CountingProc);
    window = CreateWindowExA(0, "KestrelCounter", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
  }
  ~Counter() { DestroyWindow(window); }
  HWND window;
  std::atomic<int> count{0};
};

TEST(MessagePumpTest, WaitsPumpOnlyOnTheUserInterfaceThread) {
  {
    Counter counter;
    PostMessageA(counter.window, WM_APP, 0, 0);
    HiTimer().WaitMilliseconds(50);
    EXPECT_EQ(counter.count, 1) << "a wait on the window's thread dispatches its messages";
  }
  // A worker (like the secure-erase thread) with a queue of its own reaches a wait: the
  // pump must leave that queue alone.
  int workerCount = -1;
  bool stillQueued = false;
  std::thread worker([&] {
    Counter counter;
    PostMessageA(counter.window, WM_APP, 0, 0);
    HiTimer().WaitMilliseconds(50);
    workerCount = counter.count;
    MSG msg;
    stillQueued = PeekMessageA(&msg, counter.window, WM_APP, WM_APP, PM_NOREMOVE) != FALSE;
  });
  worker.join();
  EXPECT_EQ(workerCount, 0);
  EXPECT_TRUE(stillQueued);
}

}  // namespace
