#include "ui/Pictures.h"

namespace ui::pictures {

namespace {
void Clear(TBitmap& picture, int width, int height, int dpi) {
  picture.SetSize(width, height, dpi);
  picture.TransparentColor = Cutout;
  TCanvas& canvas = picture.Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Cutout;
  canvas.FillRect({0, 0, width, height});
}

void GlyphDisc(TCanvas& canvas, bool hot) {
  canvas.Pen.Style = psClear;
  canvas.Brush.Color = hot ? theme::Accent : theme::SurfaceHigh;
  canvas.Ellipse(0, 0, 17, 17);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = theme::Text;
  canvas.Pen.Width = 2;
}
}  // namespace

void WindowShape(TBitmap& picture, int width, int height, int radius, int dpi) {
  Clear(picture, width, height, dpi);
  TCanvas& canvas = picture.Canvas();
  canvas.Brush.Color = theme::Background;
  canvas.Pen.Color = theme::Edge;
  canvas.Pen.Width = 1;
  canvas.RoundRect(0, 0, width, height, radius);
  // A title band with an accent line under it.
  canvas.Pen.Style = psClear;
  canvas.Brush.Color = theme::Surface;
  canvas.RoundRect(1, 1, width - 1, 44, radius);
  canvas.FillRect({1, radius, width - 1, 44});
  canvas.Brush.Color = theme::Accent;
  canvas.FillRect({1, 44, width - 1, 46});
  canvas.Pen.Style = psSolid;
}

void CloseGlyph(TBitmap& picture, bool hot, int dpi) {
  Clear(picture, 17, 17, dpi);
  TCanvas& canvas = picture.Canvas();
  GlyphDisc(canvas, hot);
  canvas.MoveTo(5, 5);
  canvas.LineTo(12, 12);
  canvas.MoveTo(11, 5);
  canvas.LineTo(4, 12);
  canvas.Pen.Width = 1;
}

void MinimiseGlyph(TBitmap& picture, bool hot, int dpi) {
  Clear(picture, 17, 17, dpi);
  TCanvas& canvas = picture.Canvas();
  GlyphDisc(canvas, hot);
  canvas.MoveTo(5, 9);
  canvas.LineTo(12, 9);
  canvas.Pen.Width = 1;
}

void AppIcon(TBitmap& picture, int size, int dpi) {
  Clear(picture, size, size, dpi);
  TCanvas& canvas = picture.Canvas();
  canvas.Pen.Style = psClear;
  canvas.Brush.Color = theme::Accent;
  canvas.Ellipse(0, 0, size, size);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = theme::Text;
  canvas.Pen.Width = size / 8 > 1 ? size / 8 : 1;
  int left = size * 3 / 8, top = size / 4, bottom = size * 3 / 4, right = size * 11 / 16;
  canvas.MoveTo(left, top);
  canvas.LineTo(left, bottom);
  canvas.MoveTo(right, top);
  canvas.LineTo(left, size / 2);
  canvas.LineTo(right, bottom);
  canvas.Pen.Width = 1;
}

}  // namespace ui::pictures
