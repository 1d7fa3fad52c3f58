#include "app/HandOver.h"

#include "ui/PushButton.h"

namespace {

// SMTO_ABORTIFHUNG gives up at once on a window Windows already knows as not responding.
void SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                      kHandOverTimeoutMs, &ignored);
}

}  // namespace

void HandOverTo(HWND running) {
  if (!running) return;
  if (HWND restore = FindWindowExA(running, nullptr, ui::TPushButton::ClassName, "Restore"))
    SendBounded(restore, BM_CLICK, 0, 0);
  SetForegroundWindow(running);
  SendBounded(running, WM_USER + 100, 119, 119);
}

void HandOver() { HandOverTo(FindWindowA("TfrmMainForm", "Kestrel")); }
