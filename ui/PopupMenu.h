// A popup menu whose items have a caption, an image index into the menu's image list and a
// click event.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ImageList.h"
#include "ui/Types.h"

namespace ui {

class TMenuItem : public TObject {
 public:
  std::string Name;
  std::string Caption;
  int ImageIndex = -1;  // -1: no image
  int Tag = 0;
  TNotifyEvent OnClick;
};

class TPopupMenu : public TObject {
 public:
  TMenuItem* Add(const std::string& name, const std::string& caption);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  TImageList* Images = nullptr;
  // Shows the menu at screen point x, y on behalf of `owner` and runs the chosen item's
  // click; returns that item, or nullptr when the menu was dismissed.
  TMenuItem* Popup(HWND owner, int x, int y);

 private:
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace ui
