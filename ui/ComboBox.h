// The drop-down list combobox, owner-drawn with a fixed item height. Its window procedure
// (`WindowProc`) can be replaced by a painter and restored; the form passes WM_DRAWITEM and
// WM_COMMAND back to it, and it sees CM_MOUSEENTER and CM_MOUSELEAVE.
#pragma once

#include <string>
#include <vector>

#include "ui/WinControl.h"

namespace ui {

// When the combobox's window is made: at once, or at the first sync that finds the control
// showing. Until then the items and the selection are kept here. Under Wine each combobox
// window costs some 10 ms (its drop-down list is a window of its own), so a list that is
// never shown should not pay it at start-up.
enum class TWindowMade { AtOnce, WhenShown };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TContainer* parent, int itemHeight = 32,
                     TWindowMade made = TWindowMade::AtOnce);
  void AddItem(const std::string& text);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);  // does not run OnChange, as in the VCL
  int ItemHeight() const { return itemHeight_; }
  int DropDownCount = 8;
  // Runs when the user has chosen an item: at once for a move in the closed box, and for
  // the open list when it closes on a new item.
  TNotifyEvent OnChange;

 protected:
  int WindowHeight() const override { return Height + DropDownCount * itemHeight_ + 2; }
  void WndProc(TMessage& message) override;
  void ScaleChanged() override;
  void WindowNeeded() override;
  void SetWindowFont(HFONT font) override;

 private:
  void MakeWindow();
  void ApplyItemHeight();
  void DrawItem(const DRAWITEMSTRUCT& item);
  void Notified(WORD code);  // the box's WM_COMMAND notifications
  int itemHeight_;
  // The items and the selection while there is no window yet.
  std::vector<std::string> waitingItems_;
  int waitingIndex_ = -1;
  bool constructed_ = false;
  bool windowTried_ = false;
  int indexAtDrop_ = -1;         // the selection when the list opened
  bool choicePending_ = false;   // a key moved the selection while the list was open  // a window that could not be made is not tried at every sync
};

}  // namespace ui
