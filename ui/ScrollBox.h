// A scroll box: a panel whose children scroll vertically, with a thin bar on its right
// edge, the mouse wheel and clicks on the bar's track.
#pragma once

#include "ui/Panel.h"

namespace ui {

class TScrollBox : public TPanel {
 public:
  explicit TScrollBox(TContainer* parent);
  int Position() const { return position_; }
  void ScrollTo(int position);  // clamped to the content
  int ContentHeight() const;    // bottom of the lowest child
  static constexpr int BarWidth = 8;

  void Paint(TCanvas& canvas) override;
  POINT ClientOrigin() override;
  RECT ClientClip() override;
  bool MouseWheel(int delta) override;
  void MouseDown(int x, int y) override;

 private:
  bool NeedsBar() const { return ContentHeight() > Height; }
  int position_ = 0;
};

}  // namespace ui
