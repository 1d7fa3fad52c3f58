/*
 * Implements container ownership and the basic control behaviour. A control adds itself to its
 * parent's list when constructed and removes itself when destroyed, and a container deletes the
 * children that remain. Changes and repaints go to the owning form, if there is one.
 */
#include "ui/Control.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

TContainer::~TContainer() { DeleteControls(); }

void TContainer::DeleteControls() {
  // While this flag is set, children being deleted do not report to the form. Each delete removes
  // back() through ~TControl, which is how the loop ends.
  destroying_ = true;
  while (!controls_.empty()) delete controls_.back();
}

// Depth first in z-order: a control's own name is checked before its children, and the first match
// wins.
TControl* TContainer::FindControl(const std::string& name) {
  for (TControl* control : controls_) {
    if (control->Name == name) return control;
    if (TContainer* inner = control->AsContainer()) {
      if (TControl* found = inner->FindControl(name)) return found;
    }
  }
  return nullptr;
}

TControl::TControl(TContainer* parent) : parent_(parent) {
  // The parent must not be null; it is dereferenced here and again in the destructor.
  parent_->controls_.push_back(this);
}

TControl::~TControl() {
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (!parent_->destroying_) {
    if (TForm* form = Form()) form->ControlRemoved(this);
  }
}

TForm* TControl::Form() const { return parent_->OwnerForm(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

RECT TControl::BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }

POINT TControl::FormPosition() const {
  POINT origin = parent_->ClientOrigin();
  return {origin.x + Left, origin.y + Top};
}

bool TControl::Showing() const { return Visible && parent_->ChildrenShowing(); }

// The end of the list is painted last, so the control ends up on top; Changed lets the form know.
void TControl::BringToFront() {
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  Changed();
}

void TControl::SendToBack() {
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  Changed();
}

void TControl::Invalidate() {
  // The whole form is repainted, not just this control; with no form there is nothing to do.
  if (TForm* form = Form()) form->Invalidate();
}

void TControl::Changed() {
  if (TForm* form = Form()) form->ControlChanged(this);
}

void TControl::MouseEnter() {
  mouseInside_ = true;
  Invalidate();  // hover and pressed looks
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  mouseInside_ = false;
  // Leaving also clears the pressed state, so a press released outside the control does not keep
  // the pressed look.
  pressed_ = false;
  Invalidate();  // hover and pressed looks
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::MouseDown(int x, int y) {
  pressed_ = true;
  Invalidate();  // hover and pressed looks
  if (OnMouseDown) OnMouseDown(this, x, y);
}

void TControl::MouseUp(int x, int y) {
  pressed_ = false;
  Invalidate();  // hover and pressed looks
  if (OnMouseUp) OnMouseUp(this, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::PaintBackground(TCanvas& canvas) {
  if (Transparent) return;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Color;
  canvas.FillRect({0, 0, Width, Height});
}

}  // namespace ui
