#include "ui/Bitmap.h"

#include <cstring>

#include "ui/Dpi.h"

namespace ui {

namespace {
// DIB pixels are 0x00RRGGBB; colours are 0x00BBGGRR.
uint32_t ToDib(TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
TColor FromDib(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
}  // namespace

TBitmap::~TBitmap() {
  canvas_.reset();
  if (dc_) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

void TBitmap::SetSize(int width, int height, int dpi) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  canvas_.reset();
  if (dc_) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = width;
  height_ = height;
  dpi_ = dpi > 0 ? dpi : kDesignDpi;
  pixelWidth_ = ScaleToDpi(width, dpi_);
  pixelHeight_ = ScaleToDpi(height, dpi_);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixelWidth_ > 0 ? pixelWidth_ : 1;
  info.bmiHeader.biHeight = -(pixelHeight_ > 0 ? pixelHeight_ : 1);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint32_t*>(bits);
  dc_ = CreateCompatibleDC(nullptr);
  oldBitmap_ = SelectObject(dc_, bitmap_);
  canvas_ = std::make_unique<TCanvas>(dc_);
  canvas_->SetDpi(dpi_);
}

void TBitmap::Assign(const TBitmap& other) {
  SetSize(other.width_, other.height_, other.dpi_);
  if (bits_ && other.bits_) {
    GdiFlush();
    std::memcpy(bits_, other.bits_, sizeof(uint32_t) * pixelWidth_ * pixelHeight_);
  }
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
}

TColor TBitmap::Pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return clNone;
  GdiFlush();
  return FromDib(bits_[y * pixelWidth_ + x]);
}

void TBitmap::SetPixel(int x, int y, TColor colour) {
  if (!bits_ || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return;
  GdiFlush();
  bits_[y * pixelWidth_ + x] = ToDib(colour);
}

TColor TBitmap::EffectiveTransparentColor() const {
  return TransparentColor != clNone ? TransparentColor : Pixel(0, pixelHeight_ - 1);
}

TPixelView::TPixelView(TBitmap& bitmap) : bitmap_(bitmap) { GdiFlush(); }

TColor TPixelView::Pixel(int x, int y) const {
  const TBitmap& b = bitmap_;
  if (!b.bits_ || x < 0 || y < 0 || x >= b.pixelWidth_ || y >= b.pixelHeight_) return clNone;
  return FromDib(b.bits_[y * b.pixelWidth_ + x]);
}

void TPixelView::SetPixel(int x, int y, TColor colour) {
  TBitmap& b = bitmap_;
  if (!b.bits_ || x < 0 || y < 0 || x >= b.pixelWidth_ || y >= b.pixelHeight_) return;
  b.bits_[y * b.pixelWidth_ + x] = ToDib(colour);
}

}  // namespace ui
