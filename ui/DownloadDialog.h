// The progress dialog of a download: a caption, the file's name, a progress bar and a cancel
// button. The download runs on the user-interface thread and pumps messages between reads,
// so a click on the button is seen as Cancelled() and OnCancel.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Types.h"

namespace ui {

class TDownloadDialog : public TObject {
 public:
  TDownloadDialog() = default;
  ~TDownloadDialog() override;
  TDownloadDialog(const TDownloadDialog&) = delete;
  TDownloadDialog& operator=(const TDownloadDialog&) = delete;

  std::string Caption = "Downloading";
  std::string CancelCaption = "Cancel";
  std::string Text;  // what is downloaded
  TNotifyEvent OnCancel;

  void Show(HWND owner);
  void Close();
  // total 0 or less: unknown size, the bar stays at the start.
  void SetProgress(int64_t done, int64_t total);
  int Position() const { return position_; }  // 0 ... 100
  bool Cancelled() const { return cancelled_; }
  HWND Handle() const { return window_; }
  HWND CancelButton() const { return button_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void Cancel();
  HWND window_ = nullptr, bar_ = nullptr, button_ = nullptr, owner_ = nullptr;
  int position_ = 0;
  bool cancelled_ = false;
};

}  // namespace ui
