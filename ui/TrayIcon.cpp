#include "ui/TrayIcon.h"

#include <shellapi.h>

#include <exception>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Utf8.h"
#include "ui/WindowClass.h"

namespace ui {

namespace {
const char kTrayClass[] = "KestrelTrayIcon";
UINT TaskbarCreated() {
  static UINT message = RegisterWindowMessageA("TaskbarCreated");
  return message;
}
}  // namespace

TTrayIcon::TTrayIcon() = default;

TTrayIcon::~TTrayIcon() {
  if (added_) Update(NIM_DELETE);
  if (window_) DestroyWindow(window_);
}

HWND TTrayIcon::Handle() {
  if (window_) return window_;
  RegisterWindowClass(kTrayClass, &TTrayIcon::WindowProc);
  window_ = CreateWindowExW(0, Utf16(kTrayClass).c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return window_;
}

void TTrayIcon::Changed() {
  if (Enabled) {
    Update(added_ ? NIM_MODIFY : NIM_ADD);
  } else if (added_) {
    Update(NIM_DELETE);
  }
}

NOTIFYICONDATAW TTrayIcon::Data() {
  NOTIFYICONDATAW data = {};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;  // Windows XP's layout, understood by all later
  data.hWnd = Handle();
  data.uID = 1;
  return data;
}

BOOL TTrayIcon::Send(DWORD action, NOTIFYICONDATAW& data) {
  return Notify ? Notify(action, &data) : Shell_NotifyIconW(action, &data);
}

void TTrayIcon::Update(DWORD action) {
  NOTIFYICONDATAW data = Data();
  data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_ICON;
  data.uCallbackMessage = CallbackMessage;
  data.hIcon = Icons ? Icons->Icon(IconIndex) : nullptr;
  if (!data.hIcon) data.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  lstrcpynW(data.szTip, Utf16(Hint).c_str(), sizeof(data.szTip) / sizeof(data.szTip[0]));
  Send(action, data);
  // A shell without a notification area refuses the icon; the window still hides and
  // restores, and the icon is offered again when a taskbar appears.
  added_ = action != NIM_DELETE;
}

bool TTrayIcon::ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon) {
  NOTIFYICONDATAW data = Data();
  data.uFlags = NIF_INFO;
  lstrcpynW(data.szInfoTitle, Utf16(title).c_str(),
            sizeof(data.szInfoTitle) / sizeof(data.szInfoTitle[0]));
  lstrcpynW(data.szInfo, Utf16(text).c_str(), sizeof(data.szInfo) / sizeof(data.szInfo[0]));
  data.uTimeout = 10000;  // Windows XP's; later systems take the user's setting
  data.dwInfoFlags = icon == BalloonIcon::Error     ? NIIF_ERROR
                     : icon == BalloonIcon::Warning ? NIIF_WARNING
                                                    : NIIF_INFO;
  return Send(NIM_MODIFY, data) != FALSE;
}

void TTrayIcon::MinimizeApp() {
  hidden_ = true;
  if (Application->MainForm) ShowWindow(Application->MainForm->Handle(), SW_HIDE);
}

void TTrayIcon::RestoreApp() {
  hidden_ = false;
  Application->Restore();
}

LRESULT CALLBACK TTrayIcon::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* tray = reinterpret_cast<TTrayIcon*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (tray) {
    try {
      if (msg == CallbackMessage) {
        switch (LOWORD(lParam)) {
          case WM_LBUTTONUP:
          case WM_LBUTTONDBLCLK:
            tray->RestoreApp();
            return 0;
          case WM_RBUTTONUP:
            if (tray->PopupMenu) {
              POINT at;
              GetCursorPos(&at);
              tray->PopupMenu->Popup(window, at.x, at.y);
            }
            return 0;
        }
        return 0;
      }
      if (msg == TaskbarCreated() && tray->Enabled) {
        tray->Update(NIM_ADD);
        return 0;
      }
    } catch (const std::exception& error) {
      Application->HandleException(error);
      return 0;
    }
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace ui
