#include "ui/GlowButton.h"

#include "ui/Utf8.h"

namespace ui {

namespace {
TColor Blend(TColor a, TColor b, int weight, int total) {
  TColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    result |= static_cast<TColor>((x * (total - weight) + y * weight) / total) << shift;
  }
  return result;
}
}  // namespace

TGlowButton::TGlowButton(TContainer* parent) : TControl(parent) {
  Width = 85;
  Height = 50;
  Cursor = crHandPoint;
  Font.Bold = true;
  Font.Height = 11;
}

void TGlowButton::Paint(TCanvas& canvas) {
  bool pressed = Enabled && (Down || IsPressed());
  bool hot = Enabled && MouseInControl() && !pressed;
  TColor top = theme::SurfaceHigh, bottom = theme::Surface;
  if (pressed) {
    top = theme::AccentDark;
    bottom = theme::Accent;
  } else if (hot) {
    top = Blend(theme::SurfaceHigh, theme::Accent, 1, 3);
    bottom = theme::Surface;
  } else if (!Enabled) {
    top = bottom = theme::Surface;
  }
  // Vertical gradient face inside a rounded outline.
  for (int y = 1; y < Height - 1; ++y) {
    canvas.Pen.Color = Blend(top, bottom, y, Height);
    canvas.Pen.Width = 1;
    canvas.MoveTo(2, y);
    canvas.LineTo(Width - 2, y);
  }
  canvas.Brush.Style = bsClear;
  canvas.Pen.Color = hot || pressed ? theme::Accent : theme::Edge;
  canvas.RoundRect(0, 0, Width, Height, 6);
  if (hot) {  // the glow: a second, softer ring inside
    canvas.Pen.Color = Blend(theme::Accent, theme::Surface, 1, 2);
    canvas.RoundRect(1, 1, Width - 1, Height - 1, 6);
  }
  canvas.Font.Assign(Font);
  canvas.Font.Color = Enabled ? Font.Color.get() : theme::TextDisabled;
  RECT area = canvas.CalcTextRect({4, 0, Width - 4, 0}, Caption, DT_CENTER | DT_NOPREFIX);
  int textHeight = area.bottom - area.top;
  area = {4, (Height - textHeight) / 2, Width - 4, (Height - textHeight) / 2 + textHeight};
  canvas.TextRect(area, Caption, DT_CENTER | DT_NOPREFIX);
  canvas.Brush.Style = bsSolid;
}

}  // namespace ui
