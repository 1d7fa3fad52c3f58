// A glow button (85 x 50 by default): a raised face whose caption may hold line breaks; it
// glows in the accent colour under the mouse and looks pressed while held or while Down.
#pragma once

#include "ui/Control.h"

namespace ui {

class TGlowButton : public TControl {
 public:
  explicit TGlowButton(TContainer* parent);
  Property<bool> Down{this, false};  // stays pressed, as the selected tab does
  void Paint(TCanvas& canvas) override;
};

}  // namespace ui
