// A drawing surface on a GDI device context with the VCL canvas's operations. Coordinates,
// font heights and pen widths are logical; the canvas draws them at its DPI, so a picture is
// drawn at the size it is shown rather than stretched.
#pragma once

#include <string>

#include "ui/Graphics.h"

namespace ui {

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(HDC dc = nullptr) : dc_(dc) {}
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  HDC Handle() const { return dc_; }
  void SetHandle(HDC dc);
  int Dpi() const { return dpi_; }
  void SetDpi(int dpi);
  // A logical coordinate in the device context's pixels, and a rectangle likewise.
  int Scaled(int logical) const;
  RECT Scaled(RECT logical) const;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Text sizes in logical units, rounded up so that the text fits in them.
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  SIZE TextExtent(const std::string& text);
  // Writes with the font colour; the background is the brush unless the brush is clear.
  void TextOut(int x, int y, const std::string& text);
  // Multi-line text in a rectangle with DrawText flags (DT_WORDBREAK, DT_CENTER, ...).
  void TextRect(RECT rect, const std::string& text, UINT format);
  // The rectangle that DrawText's DT_CALCRECT gives for the text at this DPI, logical.
  RECT CalcTextRect(RECT rect, const std::string& text, UINT format);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int radius);
  void Ellipse(int left, int top, int right, int bottom);
  void Polygon(const POINT* points, int count);
  void Polyline(const POINT* points, int count);  // with the pen, one GDI call
  void FillRect(RECT rect);  // with the brush
  void Draw(int x, int y, const TBitmap& picture);
  void StretchDraw(RECT rect, const TBitmap& picture);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor colour);

 private:
  void Realize();
  void BlitPixels(RECT area, const TBitmap& picture);
  void ReleaseObjects();

  HDC dc_;
  int dpi_ = 96;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  TPen penMade_;
  TBrush brushMade_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
};

}  // namespace ui
