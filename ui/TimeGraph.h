// A graph of one series over time: a line through the points, with the band from each
// summary's lowest to its highest value, broken where the program did not run; dashed lines
// at the lowest and highest value shown, with their values; value and time axes with labels;
// and a readout of the point under the mouse or under the keyboard's cursor (Left, Right,
// Home, End while focused), which screen readers get as the graph's value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"
#include "ui/TimeSeries.h"

namespace ui {

class TTimeGraph : public TControl {
 public:
  explicit TTimeGraph(TContainer* parent);

  // The series, oldest first, and the longest break between points it expects while the
  // program runs (a longer one is drawn as a gap).
  void SetSeries(std::vector<TimePoint> points, int64_t step);
  // The stretch of time shown; points outside it are left out. The readout is cleared.
  void SetRange(int64_t from, int64_t to);
  // The points inside the range, oldest first.
  const std::vector<TimePoint>& Shown() const { return shown_; }
  int64_t Step() const { return step_; }

  // A value as the axis and the readout write it ("35 °C"); plain digits without it.
  std::function<std::string(double value)> FormatValue;
  std::string EmptyText;                         // written in the middle with nothing to show
  std::string MinText = "min", MaxText = "max";  // before the values of the dashed lines
  Property<TColor> LineColor{this, theme::Accent};

  // The point the readout shows, an index into Shown(); -1: none.
  int ReadoutIndex() const { return readout_; }
  void SetReadoutIndex(int index);
  // "2026-12-08 14:00 UTC  35 °C" (a summary adds its range: "(33 – 38 °C)"); empty for
  // none.
  std::string ReadoutText(int index) const;
  TNotifyEvent OnReadout;  // the readout moved

  void Paint(TCanvas& canvas) override;
  void MouseMove(int x, int y) override;
  bool KeyDown(WPARAM key) override;
  // The readout, or with none the last point's; EmptyText with no points.
  std::string AccessibleValue() const override;
  // Where the last paint put the plot's left and right edge, in the graph's coordinates.
  int PlotLeft() const { return plotLeft_; }
  int PlotRight() const { return plotRight_; }

 private:
  std::string ValueText(double value) const;
  void Select();

  std::vector<TimePoint> all_, shown_;
  int64_t step_ = 3600;
  int64_t from_ = 0, to_ = 0;
  int readout_ = -1;
  // Where the last paint put the plot, for the mouse: its left and right edge.
  int plotLeft_ = 0, plotRight_ = 0;
};

}  // namespace ui
