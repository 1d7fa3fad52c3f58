// The package download as the window shows it: the files fetched one after another inside
// the control layer's progress dialog (progress, Cancel), on the window's thread, which
// processes its messages between reads. The application ending (its window closed) stops the
// copy as Cancel does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "maintenance/WebCopy.h"
#include "ui/DownloadDialog.h"
#include "ui/Types.h"

class TWebCopy : public ui::TObject {
 public:
  std::vector<TWebCopyItem> Items;
  int Tag = 0;
  ui::TNotifyEvent OnCopyCancel;  // the dialog's Cancel was pressed
  ui::TNotifyEvent OnCopyDone;    // the copy ended: arrived, failed or cancelled
  // A download larger than this is stopped and counts as failed.
  uint64_t MaxBytes = 512ull * 1024 * 1024;
  ui::TDownloadDialog Dialog;

  // Runs the copy and then OnCopyDone; true when every item arrived whole.
  bool Execute(HWND owner);
};
