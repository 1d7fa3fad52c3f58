// A text on the form. Transparent by default: captions sit on pictures.
#pragma once

#include "ui/Control.h"

namespace ui {

class TLabel : public TControl {
 public:
  explicit TLabel(TContainer* parent);
  void Paint(TCanvas& canvas) override;
  void Changed() override;  // AutoSize follows the caption and the font
  void ScaleChanged() override;
  // DrawText flags for the caption, as painted and as measured.
  UINT TextFormat() const;
};

}  // namespace ui
