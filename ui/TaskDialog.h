// Task dialogs: a main instruction, a title, an icon, custom buttons (ids 100, 101, ...) and
// hyperlinks in the texts. TaskDialogIndirect shows them where the system has it; on Windows
// XP a dialog of our own does. Tests install a responder that is told what a dialog shows
// once its window exists and answers with the button to press.
#pragma once

#include <string>
#include <vector>

#include "ui/Types.h"

namespace ui {

enum class TTaskDialogIcon { None, Information, Question, Warning, Error };

struct TTaskDialogShown {
  std::string Title, Instruction, Content;
  TTaskDialogIcon Icon = TTaskDialogIcon::None;
  std::vector<std::string> Buttons;
  int DefaultButton = 0;
  HWND Window = nullptr;  // the dialog's window, on the screen
  bool OwnDialog = false;
};
// Returns the id of the button to press, or IDCANCEL to close the dialog.
using TTaskDialogResponder = std::function<int(const TTaskDialogShown& shown)>;

class TTaskDialog : public TObject {
 public:
  static constexpr int FirstButton = 100;

  std::string Title;
  std::string Instruction;
  std::string Content;  // may hold <a href="...">links</a>
  TTaskDialogIcon Icon = TTaskDialogIcon::None;
  std::vector<std::string> CustomButtons;
  int DefaultButton = FirstButton;
  // A link was clicked; without a handler http and https addresses open in the browser.
  std::function<void(const std::string& url)> OnHyperlinkClick;

  // Shows the dialog modally over `owner` and returns the button chosen: FirstButton + i,
  // IDOK for the default button of a dialog without custom ones, IDCANCEL when closed.
  int Execute(HWND owner = nullptr);
  int ModalResult = 0;

  static void SetResponder(TTaskDialogResponder responder);
  // Forces our own dialog even where TaskDialogIndirect exists (tests, and a look at it).
  static bool UseOwnDialog;

  TTaskDialogShown Describe() const;
  void HyperlinkClicked(const std::string& url);
  static const TTaskDialogResponder& Responder();
};

// Our own dialog for systems without TaskDialogIndirect; in OwnTaskDialog.cpp.
int RunOwnTaskDialog(TTaskDialog& dialog, HWND owner);

}  // namespace ui
