// The pump the window installs for the disk library's waits runs only on the thread of the
// user interface.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "app/WaitPump.h"
#include "disklib/system/HiTimer.h"
#include "ui/WindowClass.h"

namespace {

using namespace ui;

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
  PumpWindowMessagesDuringWaits();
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
