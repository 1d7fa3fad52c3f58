/*
 * Runs the package download on the window's thread: each item is shown in the progress dialog and
 * copied in turn, and a keepGoing callback processes the window's messages and stops the copy on
 * Cancel or when the application ends.
 */
#include "app/maintenance/WebCopyDialog.h"

#include "ui/Application.h"

bool TWebCopy::Execute(HWND owner) {
  Dialog.OnCancel = [this](ui::TObject*) {
    if (OnCopyCancel) OnCopyCancel(this);
  };
  WebCopyCalls calls;
  calls.keepGoing = [this] {
    ui::Application->ProcessMessages();
    return !Dialog.Cancelled() && !ui::Application->Terminated();
  };
  calls.progress = [this](int64_t done, int64_t total) { Dialog.SetProgress(done, total); };
  bool whole = true;
  for (const TWebCopyItem& item : Items) {
    Dialog.Text = item.TargetFile;
    Dialog.Show(owner);
    // WebCopyFile is called before the && test, so every item is still copied after an earlier one
    // failed.
    whole = WebCopyFile(item, MaxBytes, calls) && whole;
    Dialog.Close();
    if (Dialog.Cancelled() || ui::Application->Terminated()) break;
  }
  // Runs after a cancel or failure as well.
  if (OnCopyDone) OnCopyDone(this);
  return whole;
}
