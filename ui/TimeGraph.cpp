#include "ui/TimeGraph.h"

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "ui/Accessible.h"

namespace ui {

namespace {

constexpr int kReadoutHeight = 18;    // the readout's line above the plot
constexpr int kTimeLabelHeight = 16;  // the time labels' line under it
constexpr TColor kGridColour = 0x3A332C;
constexpr TColor kBandColour = 0x6A4A1A;  // the band of a summary's lowest to highest value
constexpr TColor kMinMaxColour = 0x5AB4F0;

}  // namespace

TTimeGraph::TTimeGraph(TContainer* parent) : TControl(parent) {
  Width = 400;
  Height = 200;
  Color = theme::Background;
  Font.Height = 13;
  Font.Color = theme::TextDim;
  TabStop = true;
  AccessibleRole = ROLE_SYSTEM_CHART;
  Cursor = crDefault;
}

void TTimeGraph::SetSeries(std::vector<TimePoint> points, int64_t step) {
  all_ = std::move(points);
  step_ = step;
  if (to_ <= from_ && !all_.empty()) {
    from_ = all_.front().utc;
    to_ = all_.back().End();
  }
  SetRange(from_, to_);
}

void TTimeGraph::SetRange(int64_t from, int64_t to) {
  from_ = from;
  to_ = to;
  const auto begin = std::lower_bound(all_.begin(), all_.end(), from,
                                      [](const TimePoint& p, int64_t t) { return p.End() < t; });
  const auto end = std::upper_bound(begin, all_.end(), to,
                                    [](int64_t t, const TimePoint& p) { return t < p.utc; });
  shown_.assign(begin, end);
  readout_ = -1;
  Invalidate();
}

void TTimeGraph::SetReadoutIndex(int index) {
  if (shown_.empty())
    index = -1;
  else
    index = std::clamp(index, -1, static_cast<int>(shown_.size()) - 1);
  if (index == readout_) return;
  readout_ = index;
  Invalidate();
  NotifyValueChanged(*this);  // a screen reader says the new readout
  if (OnReadout) OnReadout(this);
}

std::string TTimeGraph::ValueText(double value) const {
  if (FormatValue) return FormatValue(value);
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

std::string TTimeGraph::ReadoutText(int index) const {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return "";
  const TimePoint& point = shown_[index];
  std::string text = UtcMinuteText(point.utc) + "  " + ValueText(point.value);
  if (point.min != point.max)
    text += "  (" + ValueText(point.min) + " \xE2\x80\x93 " + ValueText(point.max) + ")";
  return text;
}

std::string TTimeGraph::AccessibleValue() const {
  if (shown_.empty()) return EmptyText;
  return ReadoutText(readout_ >= 0 ? readout_ : static_cast<int>(shown_.size()) - 1);
}

void TTimeGraph::MouseMove(int x, int y) {
  if (shown_.empty() || plotRight_ <= plotLeft_) return;
  const double share =
      std::clamp(static_cast<double>(x - plotLeft_) / (plotRight_ - plotLeft_), 0.0, 1.0);
  const int64_t utc = from_ + static_cast<int64_t>(std::llround(share * (to_ - from_)));
  SetReadoutIndex(NearestPoint(shown_, utc));
}

bool TTimeGraph::KeyDown(WPARAM key) {
  if (shown_.empty()) return false;
  const int last = static_cast<int>(shown_.size()) - 1;
  switch (key) {
    case VK_LEFT:
      SetReadoutIndex(readout_ < 0 ? last : std::max(0, readout_ - 1));
      return true;
    case VK_RIGHT:
      SetReadoutIndex(readout_ < 0 ? last : std::min(last, readout_ + 1));
      return true;
    case VK_HOME:
      SetReadoutIndex(0);
      return true;
    case VK_END:
      SetReadoutIndex(last);
      return true;
    default:
      return false;
  }
}

void TTimeGraph::Paint(TCanvas& canvas) {
  PaintBackground(canvas);
  canvas.Font.Assign(Font);
  canvas.Brush.Style = bsClear;
  if (shown_.empty() || to_ <= from_) {
    canvas.TextRect({0, 0, Width, Height}, EmptyText,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas.Brush.Style = bsSolid;
    plotLeft_ = plotRight_ = 0;
    return;
  }

  // The value axis over what is shown, its widest label setting the plot's left edge.
  double low = shown_.front().min, high = shown_.front().max;
  for (const TimePoint& point : shown_) {
    low = std::min(low, point.min);
    high = std::max(high, point.max);
  }
  const int top = kReadoutHeight + 4, bottom = Height - kTimeLabelHeight;
  const int lineHeight = canvas.TextHeight("0");
  const ValueAxis axis = NiceValueAxis(low, high, std::max(1, (bottom - top) / (lineHeight * 2)));
  int labelWidth = 0;
  for (double v = axis.low; v <= axis.high + axis.step / 2; v += axis.step)
    labelWidth = std::max(labelWidth, canvas.TextWidth(ValueText(v)));
  plotLeft_ = labelWidth + 8;
  plotRight_ = Width - 4;
  const int plotWidth = plotRight_ - plotLeft_;
  if (plotWidth < 2 || bottom - top < 2) return;
  auto yOf = [&](double v) {
    return bottom -
           static_cast<int>(std::lround((v - axis.low) / (axis.high - axis.low) * (bottom - top)));
  };
  auto xOf = [&](int64_t utc) {
    return plotLeft_ + static_cast<int>(std::llround(static_cast<double>(utc - from_) * plotWidth /
                                                     static_cast<double>(to_ - from_)));
  };

  // Grid and labels: values on the left, times below.
  canvas.Pen.Color = kGridColour;
  for (double v = axis.low; v <= axis.high + axis.step / 2; v += axis.step) {
    const int y = yOf(v);
    canvas.MoveTo(plotLeft_, y);
    canvas.LineTo(plotRight_, y);
    const std::string text = ValueText(v);
    canvas.TextOut(plotLeft_ - 4 - canvas.TextWidth(text), y - lineHeight / 2, text);
  }
  int64_t tickStep = 0;
  const int tickWidth = canvas.TextWidth("2026-12") + 14;  // the widest tick text
  for (int64_t tick : TimeTicks(from_, to_, std::max(1, plotWidth / tickWidth), tickStep)) {
    const int x = xOf(tick);
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
    const std::string text = TimeTickText(tick, tickStep);
    const int width = canvas.TextWidth(text);
    canvas.TextOut(std::clamp(x - width / 2, plotLeft_, Width - width), bottom + 2, text);
  }
  canvas.Pen.Color = theme::Edge;
  canvas.MoveTo(plotLeft_, top);
  canvas.LineTo(plotLeft_, bottom);
  canvas.LineTo(plotRight_, bottom);

  // The lowest and highest value shown, dashed, with their values at the right, under the
  // series.
  canvas.Font.Color = kMinMaxColour;
  canvas.Pen.Color = kMinMaxColour;
  canvas.Pen.Style = psDash;
  for (const auto& [value, label, above] :
       {std::tuple{high, MaxText, true}, std::tuple{low, MinText, false}}) {
    const int y = yOf(value);
    canvas.MoveTo(plotLeft_, y);
    canvas.LineTo(plotRight_, y);
    const std::string text = label + " " + ValueText(value);
    // Outside the band between the lines where there is room, else inside it.
    const bool up = above ? y - lineHeight >= top : y + 1 + lineHeight > bottom;
    canvas.TextOut(plotRight_ - canvas.TextWidth(text) - 2, up ? y - lineHeight : y + 1, text);
  }
  canvas.Pen.Style = psSolid;

  // Each run of the series: the band of every column's lowest to highest value, then the
  // line through the last values.
  for (const Run& run : ContinuousRuns(shown_, step_)) {
    const std::vector<PlotColumn> columns = PlotColumns(shown_, run, from_, to_, plotWidth + 1);
    canvas.Pen.Color = kBandColour;
    for (const PlotColumn& column : columns) {
      if (column.high <= column.low) continue;
      canvas.MoveTo(plotLeft_ + column.column, yOf(column.low));
      canvas.LineTo(plotLeft_ + column.column, yOf(column.high) - 1);
    }
    std::vector<POINT> line;
    line.reserve(columns.size());
    for (const PlotColumn& column : columns)
      line.push_back({plotLeft_ + column.column, yOf(column.last)});
    canvas.Pen.Color = LineColor;
    if (line.size() == 1) {
      // A lone point (the first sample, or one between gaps) is a dot: a line of one pixel
      // would hide under the min and max lines that run through it.
      canvas.Brush.Color = LineColor;
      canvas.Brush.Style = bsSolid;
      canvas.Ellipse(line[0].x - 3, line[0].y - 3, line[0].x + 4, line[0].y + 4);
      continue;
    }
    canvas.Pen.Width = 2;
    canvas.Polyline(line.data(), static_cast<int>(line.size()));
    canvas.Pen.Width = 1;
  }

  // The readout: a line at its point and its text above the plot.
  if (readout_ >= 0) {
    const TimePoint& point = shown_[readout_];
    const int x = xOf(point.Middle());
    canvas.Pen.Color = theme::Text;
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = theme::Text;
    const int y = yOf(point.value);
    canvas.Ellipse(x - 3, y - 3, x + 4, y + 4);
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = theme::Text;
    canvas.TextOut(plotLeft_, 0, ReadoutText(readout_));
  }
  canvas.Brush.Style = bsSolid;
}

}  // namespace ui
