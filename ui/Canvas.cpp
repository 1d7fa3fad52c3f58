/*
 * Implements TCanvas. Each drawing call turns its logical coordinates into device pixels with
 * Scaled, and most first call Realize, so that the device context holds a pen, brush and font
 * matching Pen, Brush and Font. Realize makes a new GDI pen or brush only when the settings differ
 * from the ones it last made. It also keeps whatever object each first selection pushed out of the
 * DC, so ReleaseObjects can select those back before deleting its own. Text sizes are turned back
 * into logical units, and bitmaps go through BlitPixels.
 */
#include "ui/Canvas.h"

#include <vector>

#include "ui/Bitmap.h"
#include "ui/Dpi.h"
#include "ui/Utf8.h"

namespace ui {

TCanvas::~TCanvas() { ReleaseObjects(); }

void TCanvas::SetHandle(HDC dc) {
  // The objects held in the old DC are put back and the pen and brush deleted, so the next Realize
  // makes fresh ones on the new DC.
  ReleaseObjects();
  dc_ = dc;
}

void TCanvas::SetDpi(int dpi) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  if (pen_) {  // its width is in pixels: made again at the next drawing
    // The DC's original pen goes back in first, because GDI will not delete a pen that is still
    // selected into a DC. The brush is kept, and the font is selected again for the new DPI at
    // every Realize.
    if (dc_ && oldPen_) SelectObject(dc_, oldPen_);
    oldPen_ = nullptr;
    DeleteObject(pen_);
    pen_ = nullptr;
  }
}

int TCanvas::Scaled(int logical) const { return ScaleToDpi(logical, dpi_); }

RECT TCanvas::Scaled(RECT logical) const {
  return {Scaled(logical.left), Scaled(logical.top), Scaled(logical.right),
          Scaled(logical.bottom)};
}

void TCanvas::ReleaseObjects() {
  if (dc_) {
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (oldFont_) SelectObject(dc_, oldFont_);
  }
  // The font is selected back but never deleted here, because its handle comes from Font.Handle.
  oldPen_ = oldBrush_ = oldFont_ = nullptr;
  if (pen_) DeleteObject(pen_);
  if (brush_) DeleteObject(brush_);
  pen_ = nullptr;
  brush_ = nullptr;
}

// Selects pen, brush and font as they are now; GDI objects are made again only on change.
void TCanvas::Realize() {
  if (!dc_) return;
  // The comparison is with penMade_, the settings of the pen last made, so changing Pen and
  // changing it back before drawing makes no new pen.
  bool penChanged = !pen_ || penMade_.Color != Pen.Color || penMade_.Width != Pen.Width ||
                    penMade_.Style != Pen.Style;
  if (penChanged) {
    // Pen.Style indexes this table directly, so its values must follow this order.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_NULL};
    HPEN pen = CreatePen(styles[Pen.Style], Scaled(Pen.Width), Pen.Color);
    HGDIOBJ old = SelectObject(dc_, pen);
    // Only the first selection returns the DC's own pen. Later ones return this canvas's previous
    // pen, which is deleted only after the new one has replaced it.
    if (!oldPen_) oldPen_ = old;
    if (pen_) DeleteObject(pen_);
    pen_ = pen;
    penMade_ = Pen;
  }
  bool brushChanged =
      !brush_ || brushMade_.Color != Brush.Color || brushMade_.Style != Brush.Style;
  if (brushChanged) {
    HBRUSH brush = Brush.Style == bsClear ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                          : CreateSolidBrush(Brush.Color);
    HGDIOBJ old = SelectObject(dc_, brush);
    if (!oldBrush_) oldBrush_ = old;
    if (brush_) DeleteObject(brush_);  // deleting a stock object is a harmless no-op
    brush_ = brush;
    brushMade_ = Brush;
  }
  // The font is selected at every call without a check, since Font.Handle(dpi_) gives the handle
  // for the current DPI.
  HGDIOBJ old = SelectObject(dc_, Font.Handle(dpi_));
  if (!oldFont_) oldFont_ = old;
  SetTextColor(dc_, Font.Color);
  SetBkColor(dc_, Brush.Color);
  SetBkMode(dc_, Brush.Style == bsClear ? TRANSPARENT : OPAQUE);
}

SIZE TCanvas::TextExtent(const std::string& text) {
  Realize();
  SIZE size = {0, 0};
  if (!text.empty()) {
    std::wstring wide = Utf16(text);
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  } else {
    // For empty text the width stays 0 and the height is one line of the font.
    TEXTMETRICW metrics;
    GetTextMetricsW(dc_, &metrics);
    size.cy = metrics.tmHeight;
  }
  // Rounded up, so at 144 DPI a text 25 pixels wide reports 17 logical units, not 16.
  return {ScaleFromDpiUp(size.cx, dpi_), ScaleFromDpiUp(size.cy, dpi_)};
}

int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Realize();
  std::wstring wide = Utf16(text);
  ::TextOutW(dc_, Scaled(x), Scaled(y), wide.c_str(), static_cast<int>(wide.size()));
}

void TCanvas::TextRect(RECT rect, const std::string& text, UINT format) {
  Realize();
  std::wstring wide = Utf16(text);
  RECT area = Scaled(rect);
  DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &area, format);
}

RECT TCanvas::CalcTextRect(RECT rect, const std::string& text, UINT format) {
  Realize();
  std::wstring wide = Utf16(text);
  RECT area = Scaled(rect);
  DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &area, format | DT_CALCRECT);
  // The caller's left and top are kept, and only the measured size is converted back, rounded up.
  return {rect.left, rect.top, rect.left + ScaleFromDpiUp(area.right - area.left, dpi_),
          rect.top + ScaleFromDpiUp(area.bottom - area.top, dpi_)};
}

// No Realize here, because setting the current position needs no pen.
void TCanvas::MoveTo(int x, int y) { MoveToEx(dc_, Scaled(x), Scaled(y), nullptr); }

void TCanvas::LineTo(int x, int y) {
  Realize();
  ::LineTo(dc_, Scaled(x), Scaled(y));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  Realize();
  ::Rectangle(dc_, Scaled(left), Scaled(top), Scaled(right), Scaled(bottom));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int radius) {
  Realize();
  ::RoundRect(dc_, Scaled(left), Scaled(top), Scaled(right), Scaled(bottom), Scaled(radius),
              Scaled(radius));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  Realize();
  ::Ellipse(dc_, Scaled(left), Scaled(top), Scaled(right), Scaled(bottom));
}

namespace {

// Makes a scaled copy and leaves the caller's points unchanged; count must be the number of points
// in the array.
std::vector<POINT> ScaledPoints(const TCanvas& canvas, const POINT* points, int count) {
  std::vector<POINT> scaled(points, points + count);
  for (POINT& point : scaled) point = {canvas.Scaled(point.x), canvas.Scaled(point.y)};
  return scaled;
}

}  // namespace

void TCanvas::Polygon(const POINT* points, int count) {
  Realize();
  ::Polygon(dc_, ScaledPoints(*this, points, count).data(), count);
}

void TCanvas::Polyline(const POINT* points, int count) {
  Realize();
  ::Polyline(dc_, ScaledPoints(*this, points, count).data(), count);
}

void TCanvas::FillRect(RECT rect) {
  Realize();
  RECT area = Scaled(rect);
  // A clear brush fills nothing; brush_ would be the stock null brush.
  if (Brush.Style != bsClear) ::FillRect(dc_, &area, brush_);
}

// A picture made at this canvas's DPI is copied pixel for pixel; only one of another DPI is
// stretched to its logical size.
void TCanvas::Draw(int x, int y, const TBitmap& picture) {
  // For example, a 200×100 logical picture made at 144 DPI has 300×150 pixels. On a 144 DPI canvas
  // at 10, 10 it is copied one to one to the pixels 15, 15 through 315, 165. On a 96 DPI canvas it
  // is stretched into 10, 10 to 210, 110.
  if (picture.Dpi() == dpi_) {
    const int left = Scaled(x), top = Scaled(y);
    BlitPixels({left, top, left + picture.PixelWidth(), top + picture.PixelHeight()}, picture);
  } else {
    StretchDraw({x, y, x + picture.Width(), y + picture.Height()}, picture);
  }
}

void TCanvas::StretchDraw(RECT rect, const TBitmap& picture) { BlitPixels(Scaled(rect), picture); }

void TCanvas::BlitPixels(RECT area, const TBitmap& picture) {
  if (picture.Empty() || !dc_) return;
  int width = area.right - area.left, height = area.bottom - area.top;
  GdiFlush();
  if (picture.Transparent) {
    TransparentBlt(dc_, area.left, area.top, width, height, picture.DC(), 0, 0,
                   picture.PixelWidth(), picture.PixelHeight(),
                   picture.EffectiveTransparentColor());
  } else {
    // COLORONCOLOR drops or repeats pixels instead of blending them.
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, area.left, area.top, width, height, picture.DC(), 0, 0,
               picture.PixelWidth(), picture.PixelHeight(), SRCCOPY);
  }
}

TColor TCanvas::Pixel(int x, int y) {
  COLORREF colour = GetPixel(dc_, Scaled(x), Scaled(y));
  // GetPixel fails outside the DC's clip area or bitmap, which is reported as clNone, as
  // TBitmap::Pixel does.
  return colour == CLR_INVALID ? clNone : colour;
}

void TCanvas::SetPixel(int x, int y, TColor colour) {
  SetPixelV(dc_, Scaled(x), Scaled(y), colour);
}

}  // namespace ui
