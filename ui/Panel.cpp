#include "ui/Panel.h"

namespace ui {

TPanel::TPanel(TContainer* parent) : TControl(parent) {
  Color = theme::Surface;
  Width = 185;
  Height = 41;
}

RECT TPanel::ClientClip() {
  POINT at = FormPosition();
  RECT own = {at.x, at.y, at.x + Width, at.y + Height};
  RECT outer = Parent()->ClientClip();
  RECT result;
  if (!IntersectRect(&result, &own, &outer)) SetRectEmpty(&result);
  return result;
}

void TPanel::Paint(TCanvas& canvas) { PaintBackground(canvas); }

}  // namespace ui
