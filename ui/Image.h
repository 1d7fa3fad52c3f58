// A picture on the form. Its canvas draws into the picture; with Transparent set the
// picture's transparent colour lets what lies beneath show through.
#pragma once

#include "ui/Bitmap.h"
#include "ui/Control.h"

namespace ui {

class TImage : public TControl {
 public:
  explicit TImage(TContainer* parent);
  TBitmap Picture;
  bool Stretch = false;
  bool Center = false;
  // The picture's canvas; the image repaints after the caller has drawn.
  TCanvas& Canvas();
  // Takes a copy of the picture (and its size when AutoSize is set).
  void Assign(const TBitmap& picture);
  // Call after changing Picture directly.
  void PictureChanged();
  void Paint(TCanvas& canvas) override;
};

}  // namespace ui
