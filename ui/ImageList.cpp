#include "ui/ImageList.h"

namespace ui {

TImageList::~TImageList() {
  for (HICON icon : icons_) {
    if (icon) DestroyIcon(icon);
  }
}

int TImageList::Add(const TBitmap& picture) {
  auto copy = std::make_unique<TBitmap>(width_, height_);
  copy->Canvas().StretchDraw({0, 0, width_, height_}, picture);
  copy->TransparentColor = picture.EffectiveTransparentColor();
  pictures_.push_back(std::move(copy));
  icons_.push_back(nullptr);
  return Count() - 1;
}

const TBitmap* TImageList::Picture(int index) const {
  return index >= 0 && index < Count() ? pictures_[index].get() : nullptr;
}

HICON TImageList::Icon(int index) {
  const TBitmap* picture = Picture(index);
  if (!picture) return nullptr;
  if (icons_[index]) return icons_[index];
  // The mask is set where the picture shows its transparent colour, and those colour
  // pixels are made black so that the icon draws nothing there.
  TBitmap colour;
  colour.Assign(*picture);
  TColor cut = picture->EffectiveTransparentColor();
  HBITMAP mask = CreateBitmap(width_, height_, 1, 1, nullptr);
  HDC maskDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(maskDc, mask);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      bool clear = picture->Pixel(x, y) == cut;
      SetPixelV(maskDc, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
      if (clear) colour.SetPixel(x, y, clBlack);
    }
  }
  SelectObject(maskDc, old);
  DeleteDC(maskDc);
  ICONINFO info = {TRUE, 0, 0, mask, colour.Handle()};
  icons_[index] = CreateIconIndirect(&info);
  DeleteObject(mask);
  return icons_[index];
}

}  // namespace ui
