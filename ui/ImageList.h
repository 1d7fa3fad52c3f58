// A list of equally sized pictures, for menu images and the tray icon's icons.
#pragma once

#include <memory>
#include <vector>

#include "ui/Bitmap.h"

namespace ui {

class TImageList {
 public:
  TImageList(int width, int height) : width_(width), height_(height) {}
  ~TImageList();
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(pictures_.size()); }
  // Adds a copy; its transparent colour (bottom-left pixel by default) becomes the mask.
  int Add(const TBitmap& picture);
  const TBitmap* Picture(int index) const;
  // An icon made from picture `index`, kept by the list; nullptr for a bad index.
  HICON Icon(int index);

 private:
  int width_, height_;
  std::vector<std::unique_ptr<TBitmap>> pictures_;
  std::vector<HICON> icons_;
};

}  // namespace ui
