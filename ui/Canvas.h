// A drawing surface on a GDI device context with the VCL canvas's operations.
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

  TPen Pen;
  TBrush Brush;
  TFont Font;

  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  SIZE TextExtent(const std::string& text);
  // Writes with the font colour; the background is the brush unless the brush is clear.
  void TextOut(int x, int y, const std::string& text);
  // Multi-line text in a rectangle with DrawText flags (DT_WORDBREAK, DT_CENTER, ...).
  void TextRect(RECT rect, const std::string& text, UINT format);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int radius);
  void Ellipse(int left, int top, int right, int bottom);
  void Polygon(const POINT* points, int count);
  void FillRect(RECT rect);  // with the brush
  void Draw(int x, int y, const TBitmap& picture);
  void StretchDraw(RECT rect, const TBitmap& picture);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor colour);

 private:
  void Realize();
  void ReleaseObjects();

  HDC dc_;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  TPen penMade_;
  TBrush brushMade_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
};

}  // namespace ui
