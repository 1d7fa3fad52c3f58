#include "ui/ComboBox.h"

#include "ui/Canvas.h"
#include "ui/Dpi.h"
#include "ui/Utf8.h"

namespace ui {

TComboBox::TComboBox(TContainer* parent, int itemHeight, TWindowMade made)
    : TWinControl(parent), itemHeight_(itemHeight) {
  Width = 145;
  Height = itemHeight + 6;
  Font.Color = clBlack;
  constructed_ = true;
  if (made == TWindowMade::AtOnce) MakeWindow();
}

// Not while the constructor sets the size: the caller may still hide the control.
void TComboBox::WindowNeeded() {
  if (constructed_) MakeWindow();
}

void TComboBox::MakeWindow() {
  if (windowTried_) return;
  windowTried_ = true;
  CreateHandle("COMBOBOX", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                               CBS_HASSTRINGS);
  if (!Handle()) return;
  ApplyItemHeight();
  for (const std::string& item : waitingItems_) AddItem(item);
  SetItemIndex(waitingIndex_);
  waitingItems_.clear();
  SyncWindow();
}

// The creation asked the parent for item heights before this control was known to it; a
// new DPI needs them in its pixels.
void TComboBox::ApplyItemHeight() {
  const int pixels = ScaleToDpi(itemHeight_, Dpi());
  SendMessageA(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), pixels);
  SendMessageA(Handle(), CB_SETITEMHEIGHT, 0, pixels);
}

// A new font makes the box measure its field again, and the form does not answer that
// question: the field took the font's height, which cut the drive list short with the CJK
// face. The heights are set again, as when the box was made.
void TComboBox::SetWindowFont(HFONT font) {
  const bool hadFont = SendMessageA(Handle(), WM_GETFONT, 0, 0) != 0;
  TWinControl::SetWindowFont(font);
  if (hadFont) ApplyItemHeight();
}

void TComboBox::ScaleChanged() {
  if (Handle()) ApplyItemHeight();
}

void TComboBox::AddItem(const std::string& text) {
  if (!Handle()) {
    waitingItems_.push_back(text);
    return;
  }
  std::wstring wide = Utf16(text);
  SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void TComboBox::Clear() {
  waitingItems_.clear();
  waitingIndex_ = -1;
  if (Handle()) SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
}

int TComboBox::Count() const {
  if (!Handle()) return static_cast<int>(waitingItems_.size());
  return static_cast<int>(SendMessageA(Handle(), CB_GETCOUNT, 0, 0));
}

std::string TComboBox::Item(int index) const {
  if (!Handle()) return index >= 0 && index < Count() ? waitingItems_[index] : "";
  LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return "";
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
  return Utf8(text.c_str(), static_cast<int>(length));
}

int TComboBox::ItemIndex() const {
  if (!Handle()) return waitingIndex_;
  return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  if (!Handle()) {
    // As the window does: an index outside the list clears the selection.
    waitingIndex_ = index >= 0 && index < Count() ? index : -1;
    return;
  }
  SendMessageA(Handle(), CB_SETCURSEL, index, 0);
}

void TComboBox::WndProc(TMessage& message) {
  if (message.Msg == WM_DRAWITEM) {
    DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam));
    message.Result = TRUE;
    return;
  }
  if (message.Msg == WM_COMMAND && reinterpret_cast<HWND>(message.LParam) == Handle()) {
    Notified(HIWORD(message.WParam));
    return;
  }
  TWinControl::WndProc(message);
}

void TComboBox::Notified(WORD code) {
  switch (code) {
    case CBN_DROPDOWN:
      indexAtDrop_ = ItemIndex();
      choicePending_ = false;
      break;
    case CBN_SELCHANGE:
      // Moving through the open list with the keys only points at items; the choice is made
      // when the list closes on one (Enter or a click). Acting on each move opened what the
      // choice leads to (a message box) under the open list, and the Enter meant for the
      // list then closed it.
      if (SendMessageA(Handle(), CB_GETDROPPEDSTATE, 0, 0)) choicePending_ = true;
      else if (OnChange) OnChange(this);
      break;
    case CBN_SELENDOK:
      if (choicePending_) {
        choicePending_ = false;
        if (OnChange) OnChange(this);
      }
      break;
    case CBN_CLOSEUP:
      // Closed without a choice (Esc, a click elsewhere): the selection may still have moved.
      if (choicePending_) {
        choicePending_ = false;
        if (ItemIndex() != indexAtDrop_ && OnChange) OnChange(this);
      }
      break;
    default:
      break;
  }
}

// Plain drawing for a combobox whose procedure nobody replaced: the item's text on white,
// or on the accent colour when selected.
void TComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
  TCanvas canvas(item.hDC);
  canvas.SetDpi(Dpi());
  const int dpi = Dpi();
  const RECT area = {ScaleFromDpi(item.rcItem.left, dpi), ScaleFromDpi(item.rcItem.top, dpi),
                     ScaleFromDpi(item.rcItem.right, dpi), ScaleFromDpi(item.rcItem.bottom, dpi)};
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  canvas.Brush.Color = selected ? theme::Accent : clWhite;
  canvas.FillRect(area);
  if (item.itemID == static_cast<UINT>(-1)) return;
  canvas.Font.Assign(Font);
  canvas.Font.Color = selected ? clWhite : Font.Color.get();
  canvas.Brush.Style = bsClear;
  RECT text = area;
  text.left += 6;
  canvas.TextRect(text, Item(static_cast<int>(item.itemID)),
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace ui
