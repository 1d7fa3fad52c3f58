#include "ui/ScrollBox.h"

namespace ui {

TScrollBox::TScrollBox(TContainer* parent) : TPanel(parent) {
  Color = theme::Background;
}

int TScrollBox::ContentHeight() const {
  int bottom = 0;
  for (TControl* control : Controls()) {
    if (control->Visible && control->Top + control->Height > bottom) {
      bottom = control->Top + control->Height;
    }
  }
  return bottom;
}

void TScrollBox::ScrollTo(int position) {
  int limit = ContentHeight() - Height;
  if (position > limit) position = limit;
  if (position < 0) position = 0;
  if (position == position_) return;
  position_ = position;
  Changed();
}

POINT TScrollBox::ClientOrigin() {
  POINT at = FormPosition();
  return {at.x, at.y - position_};
}

RECT TScrollBox::ClientClip() {
  RECT clip = TPanel::ClientClip();
  if (NeedsBar()) {
    POINT at = FormPosition();
    if (clip.right > at.x + Width - BarWidth) clip.right = at.x + Width - BarWidth;
  }
  return clip;
}

bool TScrollBox::MouseWheel(int delta) {
  if (!NeedsBar()) return false;
  ScrollTo(position_ - delta * 40 / WHEEL_DELTA);
  return true;
}

void TScrollBox::MouseDown(int x, int y) {
  TPanel::MouseDown(x, y);
  if (!NeedsBar() || x < Width - BarWidth) return;
  int content = ContentHeight();
  int thumbTop = position_ * Height / content;
  ScrollTo(y < thumbTop ? position_ - Height : position_ + Height);
}

void TScrollBox::Paint(TCanvas& canvas) {
  PaintBackground(canvas);
  if (!NeedsBar()) return;
  int content = ContentHeight();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = theme::Surface;
  canvas.FillRect({Width - BarWidth, 0, Width, Height});
  int thumbTop = position_ * Height / content;
  int thumbHeight = Height * Height / content;
  if (thumbHeight < 16) thumbHeight = 16;
  canvas.Brush.Color = theme::Accent;
  canvas.FillRect({Width - BarWidth + 2, thumbTop, Width - 2, thumbTop + thumbHeight});
}

}  // namespace ui
