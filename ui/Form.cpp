/*
 * Builds a top-level window whose messages reach the form through StaticProc and the pointer kept
 * in GWLP_USERDATA. They then pass through the replaceable WindowProc, which starts as WndProc,
 * and on to handlers for paint, mouse, keys, window life and child notifications. Painting redraws
 * a logical-size back buffer at the form's DPI and copies it to the window whole. Mouse handling
 * keeps the hovered, pressed and focused controls, which ControlRemoved clears when a control
 * goes. Sizes, DPI changes and the window's outline are tied together: each change of size or DPI
 * resizes the buffer and cuts the outline again.
 */
#include "ui/Form.h"

#include "ui/Accessible.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Utf8.h"
#include "ui/WinControl.h"
#include "ui/WindowClass.h"

namespace ui {

namespace {
// The id of the hint's delay timer: WindowMessage answers only WM_TIMER with this id, and HideHint
// kills it.
const UINT_PTR kHintTimer = 0x4B48;

RECT Intersect(const RECT& a, const RECT& b) {
  RECT result;
  // Without an overlap the result is empty, so callers can test it with IsRectEmpty.
  if (!IntersectRect(&result, &a, &b)) SetRectEmpty(&result);
  return result;
}

// Every tooltip message builds the tool the same way (form handle, id 1), so each one finds the
// tool HintWindow added. Tracking and absolute: the tip shows only when activated, at the place
// TTM_TRACKPOSITION gives.
TTTOOLINFOW HintTool(HWND form) {
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the common controls
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = form;
  tool.uId = 1;
  return tool;
}
}  // namespace

TForm::TForm(const std::string& className, const std::string& caption, int designWidth,
             int designHeight)
    : width_(designWidth), height_(designHeight) {
  // The class procedure is replaced by the form's own once the window exists.
  RegisterWindowClass(className.c_str(), DefWindowProcW, CS_DBLCLKS);
  WindowProc = [this](TMessage& message) { WndProc(message); };
  handle_ = CreateWindowExW(0, Utf16(className).c_str(), Utf16(caption).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                            designWidth, designHeight, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // The pointer is stored before the procedure is switched, so the first message StaticProc sees
  // already finds the form.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticProc));
  // A popup has no frame, so the window size is the client size: made at the designed size, then
  // scaled. At 144 DPI, 400 x 300 becomes 600 x 450 pixels.
  dpi_ = WindowDpi(handle_);
  if (dpi_ != kDesignDpi) {
    SetWindowPos(handle_, nullptr, 0, 0, Scaled(width_), Scaled(height_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  backBuffer_.SetSize(width_, height_, dpi_);
  CenterOnScreen();
}

int TForm::Scaled(int logical) const { return ScaleToDpi(logical, dpi_); }

POINT TForm::LogicalPoint(int x, int y) const {
  return {ScaleFromDpi(x, dpi_), ScaleFromDpi(y, dpi_)};
}

void TForm::ChangeDpi(int dpi, const RECT* windowRect) {
  // Of windowRect only the top-left corner is used; the size always follows from the logical
  // client size.
  if (dpi <= 0) return;
  dpi_ = dpi;
  RECT now;
  GetWindowRect(handle_, &now);
  const RECT& at = windowRect ? *windowRect : now;
  SetWindowPos(handle_, nullptr, at.left, at.top, Scaled(width_), Scaled(height_),
               SWP_NOZORDER | SWP_NOACTIVATE);
  backBuffer_.SetSize(width_, height_, dpi_);
  if (tooltip_) SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(320));
  NotifyScaleChanged(*this);
  SyncWindows(*this);
  if (OnDpiChanged) OnDpiChanged(this);
  // The outline is cut after OnDpiChanged, since ShapeFromPicture reads Picture, which that
  // handler may have redrawn at the new DPI.
  if (hasShape_) shapeRadius_ ? ShapeRounded(shapeRadius_) : ShapeFromPicture();
  Invalidate();
}

void TForm::NotifyScaleChanged(TContainer& container) {
  // Depth first: a container hears of the change before the controls it holds.
  for (TControl* control : container.Controls()) {
    control->ScaleChanged();
    if (TContainer* inner = control->AsContainer()) NotifyScaleChanged(*inner);
  }
}

TForm::~TForm() {
  // OnDestroy runs while the controls and window still exist; these are torn down only after it.
  if (OnDestroy) OnDestroy(this);
  if (Application->MainForm == this) Application->MainForm = nullptr;
  // Destroying the child windows notifies the form; by now a derived form's procedure
  // would run on members that are gone.
  DetachWindow();
  DeleteControls();
  if (tooltip_) DestroyWindow(tooltip_);
  DestroyWindow(handle_);
}

// With the pointer cleared, StaticProc hands every later message to DefWindowProcW.
void TForm::DetachWindow() { SetWindowLongPtrA(handle_, GWLP_USERDATA, 0); }

void TForm::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  backBuffer_.SetSize(width_, height_, dpi_);
  SetWindowPos(handle_, nullptr, 0, 0, Scaled(width), Scaled(height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterOnScreen();
  // The outline was made for the old size, so it is cut again for the new one.
  if (hasShape_) shapeRadius_ ? ShapeRounded(shapeRadius_) : ShapeFromPicture();
  Invalidate();
}

void TForm::CenterOnScreen() {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area that SPI_GETWORKAREA gives: with a work area 1920 pixels wide and a
  // window 600 pixels wide, x is 660.
  int x = work.left + (work.right - work.left - Scaled(width_)) / 2;
  int y = work.top + (work.bottom - work.top - Scaled(height_)) / 2;
  SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ShapeFromPicture() {
  // The flag is set even when Picture is empty, so a later resize or DPI change tries the picture
  // again.
  hasShape_ = true;
  shapeRadius_ = 0;
  if (Picture.Empty()) return;
  TColor cut = Picture.EffectiveTransparentColor();
  // Pixel by pixel: the picture is made at the form's DPI.
  int width = std::min(Scaled(width_), Picture.PixelWidth());
  int height = std::min(Scaled(height_), Picture.PixelHeight());
  std::vector<RECT> runs;
  const TPixelView pixels(Picture);
  for (int y = 0; y < height; ++y) {
    int x = 0;
    // Each row becomes one-pixel-high rectangles, one for each run of kept pixels. In a row 10
    // wide at y = 3 whose pixels 0 to 4 are cut, the run is {5, 3, 10, 4}.
    while (x < width) {
      while (x < width && pixels.Pixel(x, y) == cut) ++x;
      int start = x;
      while (x < width && pixels.Pixel(x, y) != cut) ++x;
      if (x > start) runs.push_back({start, y, x, y + 1});
    }
  }
  // RGNDATA is a header followed directly by the rectangles, so one byte buffer holds both.
  std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* region = reinterpret_cast<RGNDATA*>(data.data());
  region->rdh.dwSize = sizeof(RGNDATAHEADER);
  region->rdh.iType = RDH_RECTANGLES;
  region->rdh.nCount = static_cast<DWORD>(runs.size());
  region->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  region->rdh.rcBound = {0, 0, width, height};
  // With no runs, the copy is skipped, since runs.data() may be null.
  if (!runs.empty()) memcpy(region->Buffer, runs.data(), runs.size() * sizeof(RECT));
  HRGN shape = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
  SetWindowRgn(handle_, shape, TRUE);  // the window owns the region from now on
}

void TForm::ShapeRounded(int radius) {
  hasShape_ = true;
  // The radius is kept in logical units, so SetClientSize and ChangeDpi can cut the outline again
  // at the new scale.
  shapeRadius_ = radius;
  SetWindowRgn(handle_,
               CreateRoundRectRgn(0, 0, Scaled(width_) + 1, Scaled(height_) + 1, Scaled(radius),
                                  Scaled(radius)),
               TRUE);
}

void TForm::Show() {
  // Child windows take their places before the window shows; UpdateWindow then paints it at once.
  // Invalidate did nothing while the form was hidden.
  SyncWindows(*this);
  ShowWindow(handle_, SW_SHOW);
  UpdateWindow(handle_);
}

void TForm::Hide() {
  // The tooltip is a separate topmost window, so it would stay on screen unless it is hidden
  // first.
  HideHint();
  ShowWindow(handle_, SW_HIDE);
}

bool TForm::Visible() const { return IsWindowVisible(handle_) != FALSE; }

void TForm::Close() {
  if (OnClose) OnClose(this);
  // The window is only hidden, not destroyed, so the form can be shown again.
  Hide();
  if (Application->MainForm == this) Application->Terminate();
}

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Going through WindowProc means a replaced procedure sees sent messages too; Result starts at
  // 0.
  TMessage message{msg, wParam, lParam, 0};
  WindowProc(message);
  return message.Result;
}

LRESULT CALLBACK TForm::StaticProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The pointer is null until the constructor stores it and again after DetachWindow.
  if (!form) return DefWindowProcW(window, msg, wParam, lParam);
  try {
    return form->Perform(msg, wParam, lParam);
  } catch (const std::exception& error) {
    Application->HandleException(error);
    return 0;
  }
}

// Messages go to the handler of their concern; each says whether it answered the message
// whole, or the system's default procedure is to see it too.
void TForm::WndProc(TMessage& message) {
  // The first handler that answers stops the chain; a handler that returns false lets the message
  // go on to the next one and finally to the default procedure.
  if (PaintMessage(message) || MouseMessage(message) || KeyMessage(message) ||
      WindowMessage(message) || ForwardToChild(message)) {
    return;
  }
  message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
}

bool TForm::PaintMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(handle_, &paint);
      // The whole buffer is redrawn and copied, whatever part of the window is invalid.
      PaintNow();
      BitBlt(dc, 0, 0, backBuffer_.PixelWidth(), backBuffer_.PixelHeight(), backBuffer_.DC(), 0,
             0, SRCCOPY);
      EndPaint(handle_, &paint);
      return true;
    }
    case WM_ERASEBKGND:
      // Answering 1 stops the system erasing the background. The copy covers the whole window
      // anyway, so erasing it first would only flicker.
      message.Result = 1;
      return true;
  }
  return false;
}

// The mouse over the windowless controls: hover, press, release (a click when it ends over
// the control it began on), the wheel and the cursor.
bool TForm::MouseMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEMOVE: {
      // TrackMouseEvent is asked once for each entry into the window, so WM_MOUSELEAVE arrives;
      // WM_MOUSELEAVE clears the flag.
      if (!trackingLeave_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, handle_, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
      }
      const POINT at = ClientPoint(message.LParam);
      MouseMove(at.x, at.y);
      return true;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      // While a button is down, the pressed control keeps the hover.
      if (!pressed_) SetHovered(nullptr);
      return true;
    case WM_LBUTTONDOWN:
    // A double click counts as a second press, so a quick second click is not lost under
    // CS_DBLCLKS.
    case WM_LBUTTONDBLCLK:
      PressAt(ClientPoint(message.LParam));
      return true;
    case WM_LBUTTONUP:
      ReleaseAt(ClientPoint(message.LParam));
      return true;
    case WM_MOUSEWHEEL:
      TurnWheel(message);
      return true;
    case WM_SETCURSOR:
      // Borders and child windows keep the cursor the default procedure gives them.
      if (reinterpret_cast<HWND>(message.WParam) != handle_ || LOWORD(message.LParam) != HTCLIENT)
        return false;
      UpdateCursor();
      message.Result = TRUE;
      return true;
  }
  return false;
}

POINT TForm::ClientPoint(LPARAM pixels) const {
  // The values are cast through short, so a captured mouse left or above the window gives negative
  // coordinates, not large positive ones.
  return LogicalPoint(static_cast<short>(LOWORD(pixels)), static_cast<short>(HIWORD(pixels)));
}

void TForm::PressAt(POINT point) {
  HideHint();
  pressed_ = ControlAt(point.x, point.y);
  if (!pressed_) return;
  // The capture makes the button's release arrive even outside the window.
  SetCapture(handle_);
  const POINT at = pressed_->FormPosition();
  pressed_->MouseDown(point.x - at.x, point.y - at.y);
}

void TForm::ReleaseAt(POINT point) {
  TControl* control = pressed_;
  // pressed_ is cleared before MouseUp and Click run, so those handlers already see no pressed
  // control.
  pressed_ = nullptr;
  if (!control) return;
  ReleaseCapture();
  const POINT at = control->FormPosition();
  control->MouseUp(point.x - at.x, point.y - at.y);
  // A press on a button that is released over another control gives MouseUp but no Click.
  if (ControlAt(point.x, point.y) == control) control->Click();
}

// The wheel turns the innermost control under the mouse that takes it, else its parents.
void TForm::TurnWheel(const TMessage& message) {
  POINT at = {static_cast<short>(LOWORD(message.LParam)),
              static_cast<short>(HIWORD(message.LParam))};  // screen pixels
  // Unlike the other mouse messages, the wheel's place is in screen pixels.
  ScreenToClient(handle_, &at);
  at = LogicalPoint(at.x, at.y);
  const int delta = static_cast<short>(HIWORD(message.WParam));
  // The walk stops when a control takes the turn or the parent is no control.
  for (TControl* control = ControlAt(at.x, at.y); control;
       control = control->Parent()->AsControl()) {
    if (control->MouseWheel(delta)) break;
  }
}

bool TForm::KeyMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
      // An unused key goes on to the default procedure.
      return KeyDown(message.WParam);
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window as its close button does: a window without a system menu
      // does not get it from the system everywhere.
      if (message.WParam != VK_F4) return false;
      Close();
      return true;
    case WM_GETDLGCODE:
      // Asking for all keys makes Tab, Enter and the arrows arrive as WM_KEYDOWN, not as dialog
      // navigation.
      message.Result = DLGC_WANTALLKEYS;
      return true;
  }
  return false;
}

// The window's life: activation, closing, the hint's delay, the DPI, screen readers.
bool TForm::WindowMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      if (message.WParam != kHintTimer) return false;
      // Killing the timer first makes the delay fire once for each hover.
      KillTimer(handle_, kHintTimer);
      ShowHintNow();
      return true;
    case WM_ACTIVATE:
      if (LOWORD(message.WParam) != WA_INACTIVE && OnActivate) OnActivate(this);
      // The message is not answered here, so the default procedure still activates the window.
      return false;
    case WM_CLOSE:
      // Answered here, so the default procedure, which would destroy the window, never sees it.
      Close();
      return true;
    case WM_GETOBJECT:
      if (static_cast<LONG>(message.LParam) != OBJID_CLIENT) return false;
      message.Result = AccessibleClientResult(*this, message.WParam);
      return true;
    case kDpiChangedMessage:
      // LOWORD of wParam is the new DPI; lParam points to the suggested window rectangle.
      ChangeDpi(LOWORD(message.WParam), reinterpret_cast<const RECT*>(message.LParam));
      return true;
  }
  return false;
}

// Notifications a child window sends its parent go back to that control's window procedure.
bool TForm::ForwardToChild(TMessage& message) {
  HWND child = nullptr;
  if (message.Msg == WM_DRAWITEM) {
    child = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam)->hwndItem;
  } else if (message.Msg == WM_COMMAND) {
    child = reinterpret_cast<HWND>(message.LParam);
  } else if (message.Msg == WM_NOTIFY) {
    child = reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom;
  } else if (message.Msg == WM_MEASUREITEM) {
    // Item heights are set on the control itself, so WM_MEASUREITEM goes to the default procedure.
    return false;  // item heights are set on the control itself
  }
  TWinControl* control = child ? TWinControl::FromHandle(child) : nullptr;
  // A window that is not a TWinControl, and any other message, goes to the default procedure.
  if (!control) return false;
  message.Result = control->Perform(message.Msg, message.WParam, message.LParam);
  return true;
}

void TForm::Invalidate() {
  // A hidden form is painted whole when it is shown: invalidating it now (each a round trip
  // to the window server under Wine, a thousand while the window is built) would change
  // nothing.
  if (handle_ && IsWindowVisible(handle_)) InvalidateRect(handle_, nullptr, FALSE);
}

void TForm::PaintNow() {
  // A resize or DPI change since the last paint leaves the buffer stale, so it is rebuilt first.
  if (backBuffer_.Width() != width_ || backBuffer_.Height() != height_ ||
      backBuffer_.Dpi() != dpi_) {
    backBuffer_.SetSize(width_, height_, dpi_);
  }
  TCanvas& canvas = backBuffer_.Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Color;
  canvas.FillRect({0, 0, width_, height_});
  if (!Picture.Empty()) canvas.Draw(0, 0, Picture);
  PaintControls(canvas, *this);
  PaintFocusMark(canvas);
  HDC dc = canvas.Handle();
  // The clip and viewport origin that PaintControls left behind are reset, so later drawing on the
  // canvas starts unclipped at 0, 0.
  SelectClipRgn(dc, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // GdiFlush makes the batched drawing finish before the buffer is copied or read.
  GdiFlush();
}

void TForm::PaintControls(TCanvas& canvas, TContainer& container) {
  HDC dc = canvas.Handle();
  RECT clip = container.ClientClip();
  for (size_t i = 0; i < container.Controls().size(); ++i) {
    TControl* control = container.Controls()[i];
    // Windowed controls paint in their own windows. Controls later in the list paint over earlier
    // ones, and a container's children paint after the container.
    if (!control->Visible || control->Windowed()) continue;
    POINT at = control->FormPosition();
    RECT area = Intersect(clip, {at.x, at.y, at.x + control->Width, at.y + control->Height});
    if (IsRectEmpty(&area)) continue;
    const RECT pixels = canvas.Scaled(area);
    HRGN region = CreateRectRgnIndirect(&pixels);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    // Moving the viewport origin lets each control paint from its own 0, 0.
    SetViewportOrgEx(dc, canvas.Scaled(at.x), canvas.Scaled(at.y), nullptr);
    control->Paint(canvas);
    if (TContainer* inner = control->AsContainer()) PaintControls(canvas, *inner);
  }
}

TControl* TForm::ControlAt(int x, int y) {
  POINT point = {x, y};
  TContainer* container = this;
  TControl* found = nullptr;
  for (;;) {
    TControl* hit = nullptr;
    RECT clip = container->ClientClip();
    // A point outside a container's client area reaches none of its controls.
    if (!PtInRect(&clip, point)) break;
    const auto& controls = container->Controls();
    // The controls are searched from last to first, since the last painted is the topmost.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      TControl* control = *it;
      if (!control->Visible || control->Windowed()) continue;
      POINT at = control->FormPosition();
      RECT area = {at.x, at.y, at.x + control->Width, at.y + control->Height};
      if (PtInRect(&area, point)) {
        hit = control;
        break;
      }
    }
    // A disabled control takes no mouse; the container it sits on gets it.
    if (!hit || !hit->Enabled) break;
    found = hit;
    // The search goes one level deeper. A click on a button inside a panel finds the panel, then
    // the button; a point on the panel's bare area returns the panel.
    container = hit->AsContainer();
    if (!container) break;
  }
  return found;
}

void TForm::MouseMove(int x, int y) {
  if (pressed_) return;  // the pressed control keeps the mouse until the button is up
  SetHovered(ControlAt(x, y));
  if (hovered_) {
    const POINT at = hovered_->FormPosition();
    // The place is passed on relative to the hovered control's top-left corner.
    hovered_->MouseMove(x - at.x, y - at.y);
  }
}

void TForm::SetHovered(TControl* control) {
  if (control == hovered_) return;
  // Any change of control hides the hint and restarts its delay.
  HideHint();
  TControl* old = hovered_;
  hovered_ = control;
  // The old control hears MouseLeave before the new one hears MouseEnter.
  if (old) old->MouseLeave();
  POINT cursor;
  GetCursorPos(&cursor);
  // The cursor is set only while it is over the form's own window, not over a child window or
  // another program.
  if (WindowFromPoint(cursor) == handle_) UpdateCursor();
  if (hovered_) {
    hovered_->MouseEnter();
    if (ShowHint && !hovered_->Hint.empty()) SetTimer(handle_, kHintTimer, HintPause, nullptr);
  }
}

// The cursor of the control under the mouse; set again when the mouse enters another one,
// since WM_SETCURSOR comes before the move that changes the control.
void TForm::UpdateCursor() {
  TCursor cursor = hovered_ ? hovered_->Cursor : crDefault;
  // Any cursor other than these two shows as the arrow.
  LPCTSTR shape = cursor == crHandPoint ? IDC_HAND : cursor == crSizeWE ? IDC_SIZEWE : IDC_ARROW;
  SetCursor(LoadCursor(nullptr, shape));
}

HWND TForm::HintWindow() {
  if (tooltip_) return tooltip_;
  // Made as the form's owned window; if creation fails, the next call tries again.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, handle_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tooltip_) return nullptr;
  TTTOOLINFOW tool = HintTool(handle_);
  // The tool is added with no text; ShowHintNow sets the text each time.
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A maximum width makes long hints wrap onto more lines; it is 320 logical units at the form's
  // DPI.
  SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(320));
  return tooltip_;
}

void TForm::ShowHintNow() {
  if (!hovered_ || hovered_->Hint.empty() || !HintWindow()) return;
  std::wstring hint = Utf16(hovered_->Hint);
  TTTOOLINFOW tool = HintTool(handle_);
  // hint must live until the message returns. SendMessage waits for the answer, so a local string
  // is enough.
  tool.lpszText = &hint[0];
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT cursor;
  GetCursorPos(&cursor);
  // The tip is placed 12 and 20 screen pixels right of and below the cursor, unscaled.
  SendMessageA(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 12, cursor.y + 20));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void TForm::HideHint() {
  // The timer is killed even when no tooltip exists yet, so a pending delay cannot show a hint
  // later.
  KillTimer(handle_, kHintTimer);
  if (!tooltip_) return;
  TTTOOLINFOW tool = HintTool(handle_);
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void TForm::ControlChanged(TControl* control) {
  // A change moves, hides or re-fonts only the control and what it holds: the rest of the
  // form's windows stay as they are (a thousand label changes build the main window).
  if (control->Windowed()) static_cast<TWinControl*>(control)->SyncWindow();
  // Child windows inside a changed container may have moved with it, so they are synced too.
  if (TContainer* inner = control->AsContainer()) SyncWindows(*inner);
  Invalidate();
}

void TForm::ControlRemoved(TControl* control) {
  // The form must not keep pointers to a removed control; later messages then find no hovered,
  // pressed or focused control.
  if (hovered_ == control) hovered_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
  if (focused_ == control) focused_ = nullptr;
  Invalidate();
}

void TForm::SyncWindows(TContainer& container) {
  for (TControl* control : container.Controls()) {
    // Windowed controls at any depth are placed, wherever they sit in the tree.
    if (control->Windowed()) static_cast<TWinControl*>(control)->SyncWindow();
    if (TContainer* inner = control->AsContainer()) SyncWindows(*inner);
  }
}

}  // namespace ui
