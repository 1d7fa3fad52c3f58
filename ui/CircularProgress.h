// A circular progress control: a ring of segments. Done segments show ProgressColor; while
// enabled the next one shows ActiveSegmentColor and the one after TransitionColor; the rest
// InactiveSegmentColor.
#pragma once

#include "ui/Control.h"

namespace ui {

class TCircularProgress : public TControl {
 public:
  explicit TCircularProgress(TContainer* parent);
  Property<int> Position{this, 0};  // 0 ... 100
  Property<TColor> ActiveSegmentColor{this, 0xFFFF00};
  Property<TColor> InactiveSegmentColor{this, theme::ProgressTrack};
  Property<TColor> ProgressColor{this, theme::ProgressDone};
  Property<TColor> TransitionColor{this, 0x800000};
  static constexpr int Segments = 24;
  // The colour segment i (0 at the top, clockwise) shows now.
  TColor SegmentColor(int i) const;
  // The radius of the free disc inside the segments, from the control's centre.
  double InnerRadius() const;
  void Paint(TCanvas& canvas) override;
};

}  // namespace ui
