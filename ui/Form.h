// The form: a borderless top-level window, shaped by a region, centred and of fixed size,
// that paints its windowless controls double-buffered in z-order, hit-tests the mouse for
// them (enter, leave, click, cursor) and shows their hints as tooltips. Real child windows
// (TWinControl) sit on it and get their parent notifications passed back to them.
// Sizes and places are logical (see Dpi.h): the form draws them at its monitor's DPI.
#pragma once

#include <string>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/Control.h"

namespace ui {

class TForm : public TObject, public TContainer, public ChangeSink {
 public:
  // The window is made at once, hidden, with the designed client size; `className` and
  // `caption` are what other programs find it by.
  TForm(const std::string& className, const std::string& caption, int designWidth,
        int designHeight);
  ~TForm() override;

  HWND Handle() const { return handle_; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  // The DPI the form is drawn at; a logical coordinate in the window's pixels.
  int Dpi() const { return dpi_; }
  int Scaled(int logical) const;
  // Draws the form at another DPI: the window placed at `windowRect` (its top-left corner;
  // the size follows from the client size), fonts and child windows made anew, OnDpiChanged
  // to redraw the pictures, and the outline cut again. WM_DPICHANGED comes here.
  void ChangeDpi(int dpi, const RECT* windowRect = nullptr);
  TNotifyEvent OnDpiChanged;
  // Cuts or grows the window to this client size and centres it on the screen.
  void SetClientSize(int width, int height);
  void CenterOnScreen();

  Property<TColor> Color{this, theme::Background};
  // Drawn at 0, 0 under every control, clipped to the client size.
  TBitmap Picture;
  // Gives the window the outline of Picture: pixels of its transparent colour are cut away.
  void ShapeFromPicture();
  void ShapeRounded(int radius);

  void Show();
  void Hide();
  bool Visible() const;
  // Runs OnClose, hides the window and, for the main form, ends the application.
  void Close();

  TWndMethod WindowProc;  // replaceable, starts as WndProc
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

  bool ShowHint = true;
  int HintPause = 500;  // milliseconds of hovering before a hint shows
  // The tooltip window hints show in; made at the first need, since under Wine a window
  // costs milliseconds at start-up and most starts show no hint.
  HWND HintWindow();
  TControl* HoveredControl() const { return hovered_; }

  TNotifyEvent OnActivate, OnClose, OnDestroy;
  // Esc on the form or one of its child windows (Alt+F4 closes the form as the system does).
  TNotifyEvent OnEscape;

  // Keyboard focus over the controls with TabStop, windowless ones included (FormKeyboard.cpp).
  // The controls that take focus now, in tab order: in reading order of their places.
  std::vector<TControl*> TabOrder();
  TControl* FocusedControl() const { return focused_; }
  void FocusControl(TControl* control);  // a windowed control gets the system's focus
  void FocusNext(bool forward);
  // Tab, Shift+Tab, arrows, Enter, Space and Esc; true when the key was used. The application
  // hands Tab and Esc of the form's child windows here too.
  bool KeyDown(WPARAM key);

  // The back buffer the controls were last painted into; PaintNow repaints it at once.
  TBitmap& BackBuffer() { return backBuffer_; }
  void PaintNow();
  void Invalidate();

  TControl* ControlAt(int x, int y);  // topmost enabled windowless control, form coordinates

  // TContainer
  TForm* OwnerForm() override { return this; }
  POINT ClientOrigin() override { return {0, 0}; }
  RECT ClientClip() override { return {0, 0, width_, height_}; }
  bool ChildrenShowing() override { return true; }

  void Changed() override { Invalidate(); }
  void ControlChanged(TControl* control);
  void ControlRemoved(TControl* control);

 protected:
  virtual void WndProc(TMessage& message);
  // The window's messages go to the system's default procedure from here on. A derived form
  // whose WindowProc uses its own members calls this in its destructor, before they go.
  void DetachWindow();

 private:
  static LRESULT CALLBACK StaticProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void PaintControls(TCanvas& canvas, TContainer& container);
  void SyncWindows(TContainer& container);
  void MouseMove(int x, int y);
  POINT LogicalPoint(int x, int y) const;
  void NotifyScaleChanged(TContainer& container);
  void SetHovered(TControl* control);
  void UpdateCursor();
  void ShowHintNow();
  void HideHint();
  // The window procedure's parts, by concern (Form.cpp): true when the message was answered.
  bool PaintMessage(TMessage& message);
  bool MouseMessage(TMessage& message);
  bool KeyMessage(TMessage& message);
  bool WindowMessage(TMessage& message);
  bool ForwardToChild(TMessage& message);
  POINT ClientPoint(LPARAM pixels) const;  // a mouse message's place, logical
  void PressAt(POINT point);
  void ReleaseAt(POINT point);
  void TurnWheel(const TMessage& message);

  HWND handle_ = nullptr;
  HWND tooltip_ = nullptr;
  int width_, height_;
  int dpi_ = 96;
  TBitmap backBuffer_;
  void PaintFocusMark(TCanvas& canvas);
  TControl* focused_ = nullptr;
  TControl* hovered_ = nullptr;
  TControl* pressed_ = nullptr;
  bool trackingLeave_ = false;
  bool hasShape_ = false;
  int shapeRadius_ = 0;
};

}  // namespace ui
