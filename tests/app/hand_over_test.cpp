// A second start hands over to the running copy with a time limit: a running copy whose
// window thread is blocked (waiting in FormDestroy for an erase to end) must not hold the
// second copy.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/HandOver.h"

namespace {

// A top-level window whose thread stops taking messages once it exists, as a window thread
// blocked in a wait does.
struct BlockedWindow {
  HWND window = nullptr;
  HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;

  BlockedWindow() {
    thread = CreateThread(nullptr, 0, &BlockedWindow::Run, this, 0, nullptr);
    WaitForSingleObject(created, 10000);
  }
  ~BlockedWindow() {
    SetEvent(release);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(created);
    CloseHandle(release);
  }

  static DWORD WINAPI Run(void* self) {
    auto* blocked = static_cast<BlockedWindow*>(self);
    blocked->window = CreateWindowExA(0, "STATIC", "Kestrel (blocked)", WS_OVERLAPPED, 0, 0, 10,
                                      10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetEvent(blocked->created);
    WaitForSingleObject(blocked->release, INFINITE);  // blocked: no messages taken
    // Then it answers what was sent meanwhile and goes.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    DestroyWindow(blocked->window);
    return 0;
  }
};

DWORD WINAPI RunHandOver(void* window) {
  HandOverTo(static_cast<HWND>(window));
  return 0;
}

}  // namespace

TEST(HandOverTest, ABlockedRunningCopyDoesNotHoldTheSecondStart) {
  BlockedWindow running;
  ASSERT_NE(running.window, nullptr);
  const DWORD start = GetTickCount();
  HANDLE secondCopy = CreateThread(nullptr, 0, RunHandOver, running.window, 0, nullptr);
  const DWORD waited = WaitForSingleObject(secondCopy, 20000);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the hand-over still waits on the blocked copy";
  EXPECT_LE(GetTickCount() - start, 2 * kHandOverTimeoutMs + 2000);
  SetEvent(running.release);  // lets a hand-over that still waits end
  WaitForSingleObject(secondCopy, 20000);
  CloseHandle(secondCopy);
}
