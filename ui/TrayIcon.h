// The tray icon: hint, icon from an image list, popup menu on the right button, and the
// hiding of the main form into the notification area and its restoring (left click, or
// RestoreApp from the program).
#pragma once

#include <string>

#include "ui/ImageList.h"
#include "ui/PopupMenu.h"
#include "ui/Property.h"

namespace ui {

class TTrayIcon : public TObject, public ChangeSink {
 public:
  TTrayIcon();
  ~TTrayIcon() override;
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  Property<bool> Enabled{this, false};  // the icon is in the notification area
  Property<std::string> Hint{this, ""};
  Property<int> IconIndex{this, 0};
  TImageList* Icons = nullptr;
  TPopupMenu* PopupMenu = nullptr;

  void MinimizeApp();  // hides the main form; the icon stays to bring it back
  void RestoreApp();   // shows the main form again and brings it to the front
  bool AppHidden() const { return hidden_; }

  // The window the shell reports clicks on the icon to, with this message; made at the first
  // need (under Wine a window costs milliseconds of the start).
  HWND Handle();
  static constexpr UINT CallbackMessage = WM_APP + 0x54;

  void Changed() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void Update(DWORD action);
  HWND window_ = nullptr;
  bool added_ = false;
  bool hidden_ = false;
};

}  // namespace ui
