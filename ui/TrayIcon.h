// The tray icon: hint, icon from an image list, popup menu on the right button, and the
// hiding of the main form into the notification area and its restoring (left click, or
// RestoreApp from the program), and balloons over it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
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

  // How the icon's calls reach the shell: Shell_NotifyIconW unless the program hands them
  // elsewhere first (the simulated machine keeps the balloons it is asked for).
  std::function<BOOL(DWORD, PNOTIFYICONDATAW)> Notify;

  enum class BalloonIcon { Info, Warning, Error };
  // A balloon over the icon with a title and a text (UTF-8; cut to what the shell takes).
  // False when the shell refused it (no icon in the notification area yet, or no shell).
  bool ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon);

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
  NOTIFYICONDATAW Data();
  BOOL Send(DWORD action, NOTIFYICONDATAW& data);
  HWND window_ = nullptr;
  bool added_ = false;
  bool hidden_ = false;
};

}  // namespace ui
