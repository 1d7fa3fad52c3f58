// Every message to the user: a task dialog with the program's title and icon. A web
// address in the text becomes a link under it.
#include "app/MainForm.h"
#include "app/MessageText.h"

using namespace ui;

bool TfrmMainForm::ShowMessageBox(const std::string& text, int id, const std::string& noCaption,
                                  const std::string& yesCaption, int kind, bool defaultNo) {
  (void)id;  // carried along for the caller's reference only
  TTaskDialog* dialog = nullptr;
  switch (kind) {
    case kQuestion: dialog = &tdQuestion; break;
    case kInformation: dialog = &tdInfo; break;
    case kError: dialog = &tdError; break;
    default: return false;
  }
  std::string shown, address;
  SplitAddress(text, shown, address);
  dialog->Instruction = WrapMessage(shown);
  dialog->Content = address.empty() ? "" : "<a href=\"" + address + "\">" + address + "</a>";
  dialog->CustomButtons.clear();
  if (kind == kQuestion) {
    if (yesCaption.empty()) dialog->CustomButtons = {"Yes", "No"};
    else dialog->CustomButtons = {yesCaption, noCaption};
    dialog->Icon = TTaskDialogIcon::Question;
    dialog->Title = Text(37);
  } else {
    dialog->CustomButtons = {"OK"};
    dialog->Icon = kind == kError ? TTaskDialogIcon::Error : TTaskDialogIcon::Information;
    dialog->Title = Text(kind == kError ? 39 : 37);
  }
  dialog->DefaultButton =
      kind == kQuestion && defaultNo ? TTaskDialog::FirstButton + 1 : TTaskDialog::FirstButton;
  const int chosen = dialog->Execute(Handle());
  return kind == kQuestion && chosen == TTaskDialog::FirstButton;
}
