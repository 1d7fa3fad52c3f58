// The application: the main form, the message loop and `ProcessMessages`, minimise and
// restore, and the standard exception dialog.
#pragma once

#include <exception>
#include <string>

#include "ui/Types.h"

namespace ui {

class TForm;

class TApplication {
 public:
  // Binds the application to the calling thread: only this thread pumps messages.
  void Initialize();
  // The first form registered becomes the main form.
  void CreateForm(TForm* form);
  void Run();
  // Dispatches every pending message. Does nothing on any other thread than the one that
  // owns the user interface, so a worker that reaches a pumping wait just waits.
  void ProcessMessages();
  bool IsUiThread() const;
  void Minimize();
  void Restore();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The standard exception dialog: the error's text in an error box over the main form.
  void HandleException(const std::exception& error);
  // A hidden window of the application that timers and the tray icon talk through.
  HWND UtilityWindow();

  TForm* MainForm = nullptr;
  std::string Title = "Kestrel";
  TNotifyEvent OnMinimize, OnRestore;
  // Replaces the exception dialog (tests record the text instead of showing a box).
  std::function<void(const std::string& text)> OnException;

 private:
  DWORD uiThread_ = 0;
  bool terminated_ = false;
  HWND utility_ = nullptr;
};

extern TApplication* Application;

}  // namespace ui
