// The arithmetic of a graph over time, apart from its drawing: where a series breaks (the
// program did not run), which point lies nearest to a time, the steps and texts of the value
// and time axes, and the series squeezed into one value range per column of pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// One point of a series: a sample (span 0) or the summary of a stretch of time (span > 0)
// with the lowest and highest value in it; `value` is the last one.
struct TimePoint {
  int64_t utc = 0;   // seconds since 1970-01-01 00:00 UTC; a summary's start
  int64_t span = 0;  // seconds the point covers
  double value = 0;
  double min = 0, max = 0;  // both `value` for a sample

  int64_t End() const { return utc + span; }
  // Where the point is drawn: a summary in the middle of its stretch.
  int64_t Middle() const { return utc + span / 2; }
};

inline TimePoint Sample(int64_t utc, double value) { return {utc, 0, value, value, value}; }

// The points [first, last] of a series that are drawn as one line.
struct Run {
  size_t first = 0, last = 0;
};
// A series (oldest first) cut where the time from one point's end to the next one's start is
// longer than `step`, the longest break the series expects while the program runs.
std::vector<Run> ContinuousRuns(const std::vector<TimePoint>& points, int64_t step);

// The index of the point nearest to `utc` (a summary is at distance 0 anywhere in its
// stretch; of two as near, the later), or -1 for no points.
int NearestPoint(const std::vector<TimePoint>& points, int64_t utc);

// A value axis: from `low` to `high` in steps of `step` (1, 2 or 5 times a power of ten),
// covering the values given with at most `maxSteps` steps. A flat series gets a step around
// its value.
struct ValueAxis {
  double low = 0, high = 1, step = 1;
};
ValueAxis NiceValueAxis(double min, double max, int maxSteps);

// Ticks of a time axis between `from` and `to`: whole hours, days or months UTC, the
// smallest of those steps that gives at most `maxTicks` ticks. `step` is the seconds of the
// chosen step (a month counts as 30 days).
std::vector<int64_t> TimeTicks(int64_t from, int64_t to, int maxTicks, int64_t& step);
// A tick's text for that step: "14:00" within a day, "12-08" (month and day) for days,
// "2026-12" for months.
std::string TimeTickText(int64_t utc, int64_t step);
// "2026-12-08 14:00 UTC".
std::string UtcMinuteText(int64_t utc);

// The points of one run as they fall on `columns` columns of pixels from `from` to `to`:
// per column the lowest and highest value (min and max of the points) and the last value.
struct PlotColumn {
  int column = 0;
  double low = 0, high = 0, last = 0;
};
std::vector<PlotColumn> PlotColumns(const std::vector<TimePoint>& points, Run run, int64_t from,
                                    int64_t to, int columns);

}  // namespace ui
