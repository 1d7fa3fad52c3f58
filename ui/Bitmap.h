// An off-screen picture: a 32-bit top-down DIB with its own device context and canvas, whose
// pixels can be read and written directly. Its size is logical; made for a screen of more
// than 96 DPI it has more pixels, and its canvas draws at that DPI.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/Canvas.h"

namespace ui {

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, int dpi = 96) { SetSize(width, height, dpi); }
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  void SetSize(int width, int height, int dpi = 96);  // contents become black
  void Assign(const TBitmap& other);
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Dpi() const { return dpi_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  HBITMAP Handle() const { return bitmap_; }
  HDC DC() const { return dc_; }
  TCanvas& Canvas() { return *canvas_; }

  // In pixels (equal to logical coordinates at 96 DPI); clNone outside the picture. Each call
  // flushes the thread's GDI output first (a call into the unix side under Wine): loops over
  // many pixels use TPixelView instead.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor colour);

  // Transparent pictures leave out the pixels of TransparentColor when drawn; by default that
  // is the colour of the bottom-left pixel, as designers expect.
  bool Transparent = false;
  TColor TransparentColor = clNone;
  TColor EffectiveTransparentColor() const;

 private:
  friend class TPixelView;
  int width_ = 0, height_ = 0, dpi_ = 96;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
};

// The pixels of a bitmap for a loop over many of them: GDI output is flushed once, when the
// view is made, instead of at every pixel. Nothing may draw on the bitmap through GDI while
// the view is in use.
class TPixelView {
 public:
  explicit TPixelView(TBitmap& bitmap);
  TColor Pixel(int x, int y) const;  // in pixels, as TBitmap::Pixel; clNone outside the picture
  void SetPixel(int x, int y, TColor colour);

 private:
  TBitmap& bitmap_;
};

}  // namespace ui
