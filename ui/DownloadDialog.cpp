/*
 * Shows a window with a line of text, a progress bar and a cancel button, and keeps the owner
 * disabled while it is open. The window's user data points at the dialog, so the static WindowProc
 * can pass the button and WM_CLOSE on to Cancel. Cancel runs OnCancel at most once per Show. Close
 * enables the owner again and destroys the window, and the destructor calls it.
 */
#include "ui/DownloadDialog.h"

#include <commctrl.h>

#include "ui/Dpi.h"
#include "ui/Graphics.h"
#include "ui/Utf8.h"
#include "ui/WindowClass.h"

namespace ui {

namespace {
const char kDownloadClass[] = "KestrelDownloadDialog";
const int kCancelId = IDCANCEL;
}  // namespace

TDownloadDialog::~TDownloadDialog() { Close(); }

void TDownloadDialog::Show(HWND owner) {
  RegisterWindowClass(kDownloadClass, &TDownloadDialog::WindowProc, 0,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // Calling Show again replaces any open window and starts again uncancelled at 0.
  Close();
  cancelled_ = false;
  position_ = 0;
  owner_ = owner;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Laid out in logical pixels, at the DPI of the owner's monitor.
  const int dpi = owner ? WindowDpi(owner) : SystemDpi();
  // The layout is in 96-DPI units: at 144 DPI the 360×110 client area becomes 540×165 pixels,
  // before the frame is added.
  auto px = [dpi](int logical) { return ScaleToDpi(logical, dpi); };
  RECT frame = {0, 0, px(360), px(110)};
  AdjustWindowRectForDpi(frame, style, 0, dpi);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT around;
  // The dialog is centred on the owner's window; with no owner, or if its rectangle cannot be
  // read, on the work area.
  if (!owner || !GetWindowRect(owner, &around)) SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, Utf16(kDownloadClass).c_str(),
                            Utf16(Caption).c_str(), style,
                            around.left + (around.right - around.left - width) / 2,
                            around.top + (around.bottom - around.top - height) / 2, width,
                            height, owner, nullptr, instance, nullptr);
  // The pointer is stored only after creation, so messages sent during CreateWindowExW find no
  // dialog and go to DefWindowProcW.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A single static font serves every dialog, with a handle asked for at the current DPI.
  static TFont font;
  HWND text = CreateWindowExW(0, L"STATIC", Utf16(Text).c_str(),
                              WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_PATHELLIPSIS, px(12),
                              px(12), px(336), px(18), window_, nullptr, instance, nullptr);
  SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle(dpi)), FALSE);
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, px(12), px(36), px(336),
                         px(18), window_, nullptr, instance, nullptr);
  SendMessageA(bar_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  button_ = CreateWindowExW(0, L"BUTTON", Utf16(CancelCaption).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, px(268),
                            px(72), px(80), px(26), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)),
                            instance, nullptr);
  SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle(dpi)), FALSE);
  if (owner) EnableWindow(owner, FALSE);  // the owner waits for the download
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void TDownloadDialog::Close() {
  if (!window_) return;
  if (owner_) EnableWindow(owner_, TRUE);
  // The pointer is cleared before destruction, so messages sent while the window is being
  // destroyed cannot reach Cancel.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  window_ = bar_ = button_ = nullptr;
}

void TDownloadDialog::SetProgress(int64_t done, int64_t total) {
  // For example, 30 of 120 gives 25. A total of 0 or less gives 0, and more done than total is
  // clamped to 100.
  int position = total > 0 ? static_cast<int>(done * 100 / total) : 0;
  position_ = position < 0 ? 0 : (position > 100 ? 100 : position);
  if (bar_) SendMessageA(bar_, PBM_SETPOS, position_, 0);
}

void TDownloadDialog::Cancel() {
  // The button and the close box can both arrive, or arrive more than once, but OnCancel runs only
  // once.
  if (cancelled_) return;
  cancelled_ = true;
  if (OnCancel) OnCancel(this);
}

LRESULT CALLBACK TDownloadDialog::WindowProc(HWND window, UINT msg, WPARAM wParam,
                                             LPARAM lParam) {
  auto* dialog = reinterpret_cast<TDownloadDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (dialog && ((msg == WM_COMMAND && LOWORD(wParam) == kCancelId) || msg == WM_CLOSE)) {
    dialog->Cancel();
    // WM_CLOSE is not passed to DefWindowProcW, so the close box does not destroy the window; only
    // Close does.
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace ui
