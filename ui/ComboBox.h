// The drop-down list combobox, owner-drawn with a fixed item height. Its window procedure
// (`WindowProc`) can be replaced by a painter and restored; the form passes WM_DRAWITEM and
// WM_COMMAND back to it, and it sees CM_MOUSEENTER and CM_MOUSELEAVE.
#pragma once

#include <string>

#include "ui/WinControl.h"

namespace ui {

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TContainer* parent, int itemHeight = 32);
  void AddItem(const std::string& text);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);  // does not run OnChange, as in the VCL
  int ItemHeight() const { return itemHeight_; }
  int DropDownCount = 8;
  TNotifyEvent OnChange;

 protected:
  int WindowHeight() const override { return Height + DropDownCount * itemHeight_ + 2; }
  void WndProc(TMessage& message) override;
  void ScaleChanged() override;

 private:
  void ApplyItemHeight();
  void DrawItem(const DRAWITEMSTRUCT& item);
  int itemHeight_;
};

}  // namespace ui
