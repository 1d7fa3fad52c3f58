#include "ui/PopupMenu.h"

namespace ui {

TMenuItem* TPopupMenu::Add(const std::string& name, const std::string& caption) {
  items_.push_back(std::make_unique<TMenuItem>());
  items_.back()->Name = name;
  items_.back()->Caption = caption;
  return items_.back().get();
}

TMenuItem* TPopupMenu::Popup(HWND owner, int x, int y) {
  HMENU menu = CreatePopupMenu();
  for (size_t i = 0; i < items_.size(); ++i) {
    const TMenuItem& item = *items_[i];
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = static_cast<UINT>(i + 1);
    info.dwTypeData = const_cast<char*>(item.Caption.c_str());
    const TBitmap* picture = Images ? Images->Picture(item.ImageIndex) : nullptr;
    if (picture) {
      info.fMask |= MIIM_BITMAP;
      info.hbmpItem = picture->Handle();
    }
    InsertMenuItemA(menu, static_cast<UINT>(i), TRUE, &info);
  }
  // The owner must be in front, or the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen == 0 || chosen > items_.size()) return nullptr;
  TMenuItem* item = items_[chosen - 1].get();
  if (item->OnClick) item->OnClick(item);
  return item;
}

}  // namespace ui
