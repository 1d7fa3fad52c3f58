// A control that is a real child window of the form, for the behaviour Windows gives (the
// combobox's list, the grid's scrolling). Its window procedure is the replaceable method
// `WindowProc`, which starts as `WndProc`; the form hands it the notifications the window
// sends to its parent (WM_DRAWITEM, WM_COMMAND), and it sees CM_MOUSEENTER / CM_MOUSELEAVE
// when the mouse comes and goes.
#pragma once

#include "ui/Control.h"

namespace ui {

class TWinControl : public TControl {
 public:
  explicit TWinControl(TContainer* parent);
  ~TWinControl() override;

  HWND Handle() const { return handle_; }
  static TWinControl* FromHandle(HWND window);

  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  void SetFocus();
  bool Focused() const;

  bool Windowed() const override { return true; }
  // Places, shows and enables the window as the properties say; a control without a window
  // yet gets it here once it is showing.
  void SyncWindow();
  // The form's DPI, which the window's pixels are at.
  int Dpi() const;

 protected:
  // Creates the child window of the given class and subclasses it.
  void CreateHandle(const char* className, DWORD style, DWORD exStyle = 0);
  // Makes the window of a control that waited for being shown.
  virtual void WindowNeeded() {}
  // Gives the window the font (WM_SETFONT).
  virtual void SetWindowFont(HFONT font);
  // The window's height; a drop-down combobox counts its list in it.
  virtual int WindowHeight() const { return Height; }
  // Default handling: the window class's own procedure.
  virtual void WndProc(TMessage& message);
  LRESULT CallNative(TMessage& message);

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  // Where the window belongs, in the form's client pixels.
  RECT WindowRect() const;

  HWND handle_ = nullptr;
  WNDPROC nativeProc_ = nullptr;
  bool mouseTracked_ = false;
  RECT placed_ = {0, 0, 0, 0};
  HFONT font_ = nullptr;
};

}  // namespace ui
