/*
 * Paints TCircularProgress as Segments four-cornered polygons around the centre of the control.
 * Each one is coloured by SegmentColor from Position, which is clamped to 0..100. The control is
 * transparent by default, so only the segments are filled over its parent.
 */
#include "ui/CircularProgress.h"

#include <cmath>

namespace ui {

TCircularProgress::TCircularProgress(TContainer* parent) : TControl(parent) {
  Transparent = true;
  Width = 100;
  Height = 100;
}

TColor TCircularProgress::SegmentColor(int i) const {
  int position = Position < 0 ? 0 : (Position > 100 ? 100 : Position.get());
  // For example, Position 50 gives done = 50 × 24 / 100 = 12. Segments 0 to 11 are done, 12 is
  // active and 13 is in transition. Position 100 makes all 24 done.
  int done = position * Segments / 100;
  if (i < done) return ProgressColor;
  if (Enabled && position < 100) {
    if (i == done) return ActiveSegmentColor;
    if (i == done + 1) return TransitionColor;
  }
  return InactiveSegmentColor;
}

namespace {
constexpr double kInnerShare = 0.72;  // of the outer radius
}  // namespace

double TCircularProgress::InnerRadius() const {
  return ((Width < Height ? Width : Height) / 2.0 - 1) * kInnerShare;
}

void TCircularProgress::Paint(TCanvas& canvas) {
  PaintBackground(canvas);
  const double pi = 3.14159265358979323846;
  double cx = Width / 2.0, cy = Height / 2.0;
  // One pixel less than half the smaller side, so the outer corners stay inside the control.
  double outer = (Width < Height ? Width : Height) / 2.0 - 1;
  double inner = InnerRadius();
  // Each segment covers 15°, and 2.7° of it is left as a gap, split between its two ends.
  double step = 2 * pi / Segments, gap = step * 0.18;
  canvas.Pen.Style = psClear;
  canvas.Brush.Style = bsSolid;
  for (int i = 0; i < Segments; ++i) {
    // The angle starts at -π/2, which is the top, because y grows downward; rising angles then run
    // clockwise.
    double a0 = -pi / 2 + i * step + gap / 2, a1 = a0 + step - gap;
    POINT corners[4] = {
        {static_cast<LONG>(std::lround(cx + outer * std::cos(a0))),
         static_cast<LONG>(std::lround(cy + outer * std::sin(a0)))},
        {static_cast<LONG>(std::lround(cx + outer * std::cos(a1))),
         static_cast<LONG>(std::lround(cy + outer * std::sin(a1)))},
        {static_cast<LONG>(std::lround(cx + inner * std::cos(a1))),
         static_cast<LONG>(std::lround(cy + inner * std::sin(a1)))},
        {static_cast<LONG>(std::lround(cx + inner * std::cos(a0))),
         static_cast<LONG>(std::lround(cy + inner * std::sin(a0)))}};
    canvas.Brush.Color = SegmentColor(i);
    canvas.Polygon(corners, 4);
  }
  // The pen style is put back for later drawing on the same canvas; the brush is left as set here.
  canvas.Pen.Style = psSolid;
}

}  // namespace ui
