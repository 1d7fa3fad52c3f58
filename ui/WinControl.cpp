#include "ui/WinControl.h"

#include <exception>
#include <mutex>
#include <unordered_map>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Utf8.h"

namespace ui {

namespace {
// The control of each window this layer made. Kept here rather than as a window property:
// reading one is a round trip to the window server under Wine, and the control is looked up
// for every message its window gets.
// Never destroyed: a control may outlive the statics of this file at exit.
std::mutex& ControlsLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_map<HWND, TWinControl*>& Controls() {
  static auto* controls = new std::unordered_map<HWND, TWinControl*>;
  return *controls;
}
}  // namespace

TWinControl::TWinControl(TContainer* parent) : TControl(parent) {
  WindowProc = [this](TMessage& message) { WndProc(message); };
}

TWinControl::~TWinControl() {
  if (handle_) {
    {
      std::lock_guard<std::mutex> lock(ControlsLock());
      const auto found = Controls().find(handle_);
      if (found != Controls().end() && found->second == this) Controls().erase(found);
    }
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(nativeProc_));
    DestroyWindow(handle_);
  }
}

TWinControl* TWinControl::FromHandle(HWND window) {
  std::lock_guard<std::mutex> lock(ControlsLock());
  const auto found = Controls().find(window);
  return found == Controls().end() ? nullptr : found->second;
}

void TWinControl::CreateHandle(const char* className, DWORD style, DWORD exStyle) {
  HWND parentWindow = Form()->Handle();
  const RECT at = WindowRect();
  // A Unicode window, so that its texts are not bound to the ANSI code page.
  handle_ = CreateWindowExW(exStyle, Utf16(className).c_str(), L"",
                            WS_CHILD | WS_CLIPSIBLINGS | style, at.left, at.top,
                            at.right - at.left, at.bottom - at.top, parentWindow, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Made where it belongs: the first sync need not move it there again.
  if (handle_) placed_ = at;
  {
    std::lock_guard<std::mutex> lock(ControlsLock());
    Controls()[handle_] = this;
  }
  nativeProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  SyncWindow();
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND window, UINT msg, WPARAM wParam,
                                           LPARAM lParam) {
  TWinControl* control = FromHandle(window);
  if (!control) return DefWindowProcW(window, msg, wParam, lParam);
  try {
    if (msg == WM_MOUSEMOVE && !control->mouseTracked_) {
      TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
      control->mouseTracked_ = TrackMouseEvent(&track) != FALSE;
      control->Perform(CM_MOUSEENTER, 0, 0);
    } else if (msg == WM_MOUSELEAVE) {
      control->mouseTracked_ = false;
      control->Perform(CM_MOUSELEAVE, 0, 0);
    }
    return control->Perform(msg, wParam, lParam);
  } catch (const std::exception& error) {
    Application->HandleException(error);
    return 0;
  }
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  WindowProc(message);
  return message.Result;
}

LRESULT TWinControl::CallNative(TMessage& message) {
  message.Result =
      CallWindowProcW(nativeProc_, handle_, message.Msg, message.WParam, message.LParam);
  return message.Result;
}

void TWinControl::WndProc(TMessage& message) {
  // Our own notifications and the parent's forwarded ones mean nothing to the window class.
  switch (message.Msg) {
    case CM_MOUSEENTER:
      TControl::MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TControl::MouseLeave();
      return;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      return;  // the window class would send them to the parent again
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(message.LParam) == handle_) return;  // passed back by the form
      break;
  }
  CallNative(message);
}

void TWinControl::SetWindowFont(HFONT font) {
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TWinControl::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

int TWinControl::Dpi() const { return Form()->Dpi(); }

RECT TWinControl::WindowRect() const {
  const TForm* form = Form();
  const POINT at = FormPosition();
  return {form->Scaled(at.x), form->Scaled(at.y), form->Scaled(at.x + Width),
          form->Scaled(at.y + WindowHeight())};
}

void TWinControl::SyncWindow() {
  if (!handle_) {
    if (Showing()) WindowNeeded();  // makes the window and syncs it
    return;
  }
  // Touches the window only where it differs: moving or re-fonting a combobox closes its
  // open list, and every change of the control or of a container above it comes here.
  const RECT want = WindowRect();
  if (!EqualRect(&want, &placed_)) {
    SetWindowPos(handle_, nullptr, want.left, want.top, want.right - want.left,
                 want.bottom - want.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = want;
  }
  HFONT font = Font.Handle(Dpi());
  if (font != font_) {
    SetWindowFont(font);
    font_ = font;
  }
  if ((IsWindowEnabled(handle_) != FALSE) != Enabled) EnableWindow(handle_, Enabled);
  bool show = Showing();
  bool shown = (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != show) ShowWindow(handle_, show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace ui
