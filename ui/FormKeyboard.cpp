// Keyboard focus of the form: Tab and Shift+Tab (and the arrow keys, unless the focused
// control uses them) walk the controls that take focus, windowless ones included; Enter and
// Space click the focused windowless control; a dotted frame marks it. Windowed controls (the combobox) get the system's focus
// and handle their own keys; the application hands their Tab and Esc to the form.
#include <algorithm>

#include "ui/Form.h"
#include "ui/WinControl.h"

namespace ui {

namespace {

// Controls that take focus and can be seen: shown, enabled and inside their container's
// client area (a control placed beyond the window's edge is not reachable by the mouse either).
void CollectTabStops(TContainer& container, std::vector<TControl*>& order) {
  const RECT clip = container.ClientClip();
  for (TControl* control : container.Controls()) {
    const POINT at = control->FormPosition();
    const RECT area = {at.x, at.y, at.x + control->Width, at.y + control->Height};
    RECT seen;
    if (control->TabStop && control->Showing() && control->Enabled &&
        IntersectRect(&seen, &clip, &area))
      order.push_back(control);
    if (TContainer* inner = control->AsContainer()) CollectTabStops(*inner, order);
  }
}

}  // namespace

std::vector<TControl*> TForm::TabOrder() {
  std::vector<TControl*> order;
  CollectTabStops(*this, order);
  // Reading order, whatever order the controls were made in: rows from the top, each from
  // the left.
  std::stable_sort(order.begin(), order.end(), [](TControl* a, TControl* b) {
    const POINT pa = a->FormPosition(), pb = b->FormPosition();
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  });
  return order;
}

void TForm::FocusControl(TControl* control) {
  focused_ = control;
  if (control && control->Windowed()) {
    static_cast<TWinControl*>(control)->SetFocus();
  } else if (::GetFocus() != handle_) {
    ::SetFocus(handle_);
  }
  Invalidate();
}

void TForm::FocusNext(bool forward) {
  const std::vector<TControl*> order = TabOrder();
  if (order.empty()) return;
  // A control that went away or hid leaves the walk at its start.
  auto at = std::find(order.begin(), order.end(), focused_);
  size_t index;
  if (at == order.end()) {
    index = forward ? 0 : order.size() - 1;
  } else {
    const size_t here = static_cast<size_t>(at - order.begin());
    index = forward ? (here + 1) % order.size() : (here + order.size() - 1) % order.size();
  }
  FocusControl(order[index]);
}

bool TForm::KeyDown(WPARAM key) {
  if (key != VK_TAB && key != VK_ESCAPE && focused_ && !focused_->Windowed() &&
      focused_->Showing() && focused_->KeyDown(key))
    return true;
  switch (key) {
    case VK_TAB:
      FocusNext((GetKeyState(VK_SHIFT) & 0x8000) == 0);
      return true;
    case VK_LEFT:
    case VK_UP:
      FocusNext(false);
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      FocusNext(true);
      return true;
    case VK_RETURN:
    case VK_SPACE: {
      const std::vector<TControl*> order = TabOrder();
      if (!focused_ || focused_->Windowed() ||
          std::find(order.begin(), order.end(), focused_) == order.end())
        return false;
      focused_->Click();
      return true;
    }
    case VK_ESCAPE:
      if (!OnEscape) return false;
      OnEscape(this);
      return true;
    default:
      return false;
  }
}

void TForm::PaintFocusMark(TCanvas& canvas) {
  if (!focused_ || focused_->Windowed() || !focused_->Showing() || ::GetFocus() != handle_)
    return;
  const POINT at = focused_->FormPosition();
  RECT mark = canvas.Scaled(
      {at.x - 2, at.y - 2, at.x + focused_->Width + 2, at.y + focused_->Height + 2});
  HDC dc = canvas.Handle();
  SelectClipRgn(dc, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // Dotted on the dark window: white and background alternate.
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &mark);
}

}  // namespace ui
