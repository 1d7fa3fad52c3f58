#include "ui/Label.h"

#include "ui/Bitmap.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Utf8.h"

namespace ui {

TLabel::TLabel(TContainer* parent) : TControl(parent) {
  Transparent = true;
  Width = 65;
  Height = 17;
}

UINT TLabel::TextFormat() const {
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  if (WordWrap) format |= DT_WORDBREAK;
  if (Alignment == taCenter) format |= DT_CENTER;
  if (Alignment == taRightJustify) format |= DT_RIGHT;
  return format;
}

void TLabel::Changed() {
  if (AutoSize) {
    // Measured at the form's DPI: text does not grow in proportion with it.
    static TBitmap measure(1, 1);
    TCanvas& canvas = measure.Canvas();
    canvas.SetDpi(Form() ? Form()->Dpi() : kDesignDpi);
    canvas.Font.Assign(Font);
    const RECT area = canvas.CalcTextRect({0, 0, WordWrap ? Width.get() : 0, 0},
                                          Caption.get().empty() ? " " : Caption.get(),
                                          TextFormat());
    if (!WordWrap) Width = area.right - area.left;
    Height = area.bottom - area.top;
  }
  TControl::Changed();
}

void TLabel::ScaleChanged() {
  if (AutoSize) Changed();
}

void TLabel::Paint(TCanvas& canvas) {
  PaintBackground(canvas);
  canvas.Font.Assign(Font);
  if (!Enabled) canvas.Font.Color = theme::TextDisabled;
  canvas.Brush.Style = bsClear;
  canvas.TextRect({0, 0, Width, Height}, Caption, TextFormat());
  canvas.Brush.Style = bsSolid;
}

}  // namespace ui
