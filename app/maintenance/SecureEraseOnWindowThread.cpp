#include "app/maintenance/SecureEraseOnWindowThread.h"

#include "ui/WindowClass.h"

namespace {

constexpr UINT kBodyReturned = WM_APP + 12;

}  // namespace

SecureEraseOnWindowThread::SecureEraseOnWindowThread(const SecureEraseRequest& request,
                                                     std::function<void()> onDone)
    : onDone_(std::move(onDone)) {
  ui::RegisterWindowClass("KestrelSecureEraseDone", DoneProc);
  doneWindow_ = CreateWindowExW(0, L"KestrelSecureEraseDone", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(doneWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Posted, so it is seen on this thread only after the constructor has returned.
  const HWND doneWindow = doneWindow_;
  worker_ = std::make_unique<SecureEraseThread>(
      request, [doneWindow] { PostMessageW(doneWindow, kBodyReturned, 0, 0); });
}

SecureEraseOnWindowThread::~SecureEraseOnWindowThread() {
  worker_.reset();  // waits for the body
  if (doneWindow_) DestroyWindow(doneWindow_);
}

LRESULT CALLBACK SecureEraseOnWindowThread::DoneProc(HWND window, UINT msg, WPARAM wParam,
                                                     LPARAM lParam) {
  if (msg != kBodyReturned) return DefWindowProcW(window, msg, wParam, lParam);
  auto* erase =
      reinterpret_cast<SecureEraseOnWindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!erase) return 0;
  std::function<void()> onDone = std::move(erase->onDone_);
  delete erase;  // waits for the body, which has returned
  if (onDone) onDone();
  return 0;
}

void SecureEraseOnWindowThread::WaitAndAbandon() {
  delete this;  // waits for the body; its "returned" message dies with its window
}
