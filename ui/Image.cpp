#include "ui/Image.h"

#include "ui/Form.h"

namespace ui {

TImage::TImage(TContainer* parent) : TControl(parent) {
  Width = 105;
  Height = 105;
}

TCanvas& TImage::Canvas() {
  if (Picture.Empty()) Picture.SetSize(Width, Height, Form() ? Form()->Dpi() : 96);
  Invalidate();
  return Picture.Canvas();
}

void TImage::Assign(const TBitmap& picture) {
  Picture.Assign(picture);
  PictureChanged();
}

void TImage::PictureChanged() {
  if (AutoSize && !Picture.Empty()) {
    Width = Picture.Width();
    Height = Picture.Height();
  }
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  if (Picture.Empty()) return;
  Picture.Transparent = Transparent;
  if (Stretch) {
    canvas.StretchDraw({0, 0, Width, Height}, Picture);
  } else if (Center) {
    canvas.Draw((Width - Picture.Width()) / 2, (Height - Picture.Height()) / 2, Picture);
  } else {
    canvas.Draw(0, 0, Picture);
  }
}

}  // namespace ui
