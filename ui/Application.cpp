#include "ui/Application.h"

#include <commctrl.h>

#include "ui/Form.h"
#include "ui/Utf8.h"
#include "ui/WindowClass.h"

namespace ui {

namespace {
TApplication theApplication;
}  // namespace

TApplication* Application = &theApplication;

void TApplication::Initialize() {
  uiThread_ = GetCurrentThreadId();
  terminated_ = false;
  INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                   ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

void TApplication::CreateForm(TForm* form) {
  if (!MainForm) MainForm = form;
}

bool TApplication::IsUiThread() const { return GetCurrentThreadId() == uiThread_; }

namespace {

// Tab, Esc and Alt+F4 pressed in a child window of the main form walk the form's focus,
// reach its Esc handler or close it, as in a dialog; an open drop-down keeps its Esc to close
// itself.
bool HandToForm(const MSG& msg) {
  TForm* form = Application->MainForm;
  if (!form || !msg.hwnd || msg.hwnd == form->Handle()) return false;
  if (GetAncestor(msg.hwnd, GA_ROOT) != form->Handle()) return false;
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {  // Alt+F4
    form->Perform(WM_SYSKEYDOWN, msg.wParam, msg.lParam);
    return true;
  }
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_ESCAPE)) return false;
  if (msg.wParam == VK_ESCAPE && SendMessageW(msg.hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
  return form->KeyDown(msg.wParam);
}

}  // namespace

void TApplication::ProcessMessages() {
  if (!IsUiThread()) return;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    if (HandToForm(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void TApplication::Run() {
  if (MainForm) MainForm->Show();
  MSG msg;
  while (!terminated_) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (HandToForm(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  terminated_ = true;
}

void TApplication::Minimize() {
  if (MainForm) ShowWindow(MainForm->Handle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(nullptr);
}

void TApplication::Restore() {
  if (MainForm) {
    ShowWindow(MainForm->Handle(), IsIconic(MainForm->Handle()) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(MainForm->Handle());
  }
  if (OnRestore) OnRestore(nullptr);
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::HandleException(const std::exception& error) {
  std::string text = error.what();
  if (text.empty()) text = "Unknown error.";
  if (OnException) {
    OnException(text);
    return;
  }
  MessageBoxW(MainForm ? MainForm->Handle() : nullptr, Utf16(text).c_str(),
              Utf16(Title).c_str(), MB_OK | MB_ICONERROR);
}

HWND TApplication::UtilityWindow() {
  if (!utility_) {
    RegisterWindowClass("KestrelUtility", DefWindowProcW);
    utility_ = CreateWindowExW(0, L"KestrelUtility", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  }
  return utility_;
}

}  // namespace ui
