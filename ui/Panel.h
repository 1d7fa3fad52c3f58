// A panel: a filled area that holds controls (a tab page).
#pragma once

#include "ui/Control.h"

namespace ui {

class TPanel : public TControl, public TContainer {
 public:
  explicit TPanel(TContainer* parent);
  void Paint(TCanvas& canvas) override;
  TContainer* AsContainer() override { return this; }
  TControl* AsControl() override { return this; }
  TForm* OwnerForm() override { return Form(); }
  POINT ClientOrigin() override { return FormPosition(); }
  RECT ClientClip() override;
  bool ChildrenShowing() override { return Showing(); }
};

}  // namespace ui
