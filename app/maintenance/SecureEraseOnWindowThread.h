// The secure erase as the window runs it: the worker (maintenance/SecureEraseThread.h) on a
// thread of its own, and its end handed back to the window's thread through a message
// window, where the completion handler runs.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "maintenance/SecureEraseThread.h"

class SecureEraseOnWindowThread {
 public:
  // Starts at once. `onDone` runs on the constructing (window) thread after the body has
  // returned; the object then frees itself.
  SecureEraseOnWindowThread(const SecureEraseRequest& request, std::function<void()> onDone);
  SecureEraseOnWindowThread(const SecureEraseOnWindowThread&) = delete;
  SecureEraseOnWindowThread& operator=(const SecureEraseOnWindowThread&) = delete;

  // For a window that goes away while the erase runs: waits for the body to return, drops
  // the completion handler and frees the object.
  void WaitAndAbandon();

 private:
  ~SecureEraseOnWindowThread();
  static LRESULT CALLBACK DoneProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  std::function<void()> onDone_;
  HWND doneWindow_ = nullptr;  // receives the "body returned" message on the window's thread
  std::unique_ptr<SecureEraseThread> worker_;
};
