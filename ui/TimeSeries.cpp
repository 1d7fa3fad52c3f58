#include "ui/TimeSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

std::vector<Run> ContinuousRuns(const std::vector<TimePoint>& points, int64_t step) {
  std::vector<Run> runs;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0 || points[i].utc - points[i - 1].End() > step)
      runs.push_back({i, i});
    else
      runs.back().last = i;
  }
  return runs;
}

int NearestPoint(const std::vector<TimePoint>& points, int64_t utc) {
  if (points.empty()) return -1;
  // The first point that ends at or after `utc`; the nearest is it or the one before.
  const auto after = std::lower_bound(points.begin(), points.end(), utc,
                                      [](const TimePoint& p, int64_t t) { return p.End() < t; });
  if (after == points.end()) return static_cast<int>(points.size() - 1);
  const int index = static_cast<int>(after - points.begin());
  if (index == 0 || after->utc <= utc) return index;
  const int64_t toNext = after->utc - utc, toPrevious = utc - points[index - 1].End();
  return toPrevious < toNext ? index - 1 : index;
}

ValueAxis NiceValueAxis(double min, double max, int maxSteps) {
  if (!std::isfinite(min) || !std::isfinite(max)) return {};
  if (max < min) std::swap(min, max);
  if (maxSteps < 1) maxSteps = 1;
  if (max - min < 1e-9) {  // a flat line sits in the middle of one step around it
    const double around = std::max(1.0, std::fabs(min) * 0.1);
    min -= around / 2;
    max += around / 2;
  }
  const double rough = (max - min) / maxSteps;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (;;) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      const double low = std::floor(min / step) * step, high = std::ceil(max / step) * step;
      if ((high - low) / step <= maxSteps + 1e-9) return {low, high, step};
    }
    power *= 10;
  }
}

namespace {

constexpr int64_t kHour = 3600, kDay = 86400;

// Days since 1970-01-01 and the civil date, both ways (proleptic Gregorian calendar).
struct CivilDate {
  int64_t year;
  int month, day;  // 1-based
};

CivilDate CivilOf(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

int64_t DaysOf(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Ticks every `seconds` (a whole number of hours or days), aligned to UTC midnight; weeks
// start on Mondays (1970-01-01 was a Thursday).
std::vector<int64_t> EvenTicks(int64_t from, int64_t to, int64_t seconds) {
  const int64_t offset = seconds == 7 * kDay ? -3 * kDay : 0;
  std::vector<int64_t> ticks;
  for (int64_t t = (FloorDiv(from - offset - 1, seconds) + 1) * seconds + offset; t <= to;
       t += seconds)
    ticks.push_back(t);
  return ticks;
}

// Ticks on the first of every `months`-th month (counted from year 0's January).
std::vector<int64_t> MonthTicks(int64_t from, int64_t to, int months) {
  const CivilDate start = CivilOf(FloorDiv(from, kDay));
  int64_t index = start.year * 12 + (start.month - 1);
  index = FloorDiv(index + months - 1, months) * months;
  std::vector<int64_t> ticks;
  for (;; index += months) {
    const int64_t year = FloorDiv(index, 12);
    const int64_t t = DaysOf(year, static_cast<int>(index - year * 12) + 1, 1) * kDay;
    if (t > to) break;
    if (t >= from) ticks.push_back(t);
  }
  return ticks;
}

}  // namespace

std::vector<int64_t> TimeTicks(int64_t from, int64_t to, int maxTicks, int64_t& step) {
  if (maxTicks < 1) maxTicks = 1;
  for (int64_t seconds :
       {kHour, 2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour, kDay, 2 * kDay, 7 * kDay}) {
    // Counted before made: a long range would make millions of hourly ticks.
    if ((to - from) / seconds + 1 > maxTicks + 1) continue;
    std::vector<int64_t> ticks = EvenTicks(from, to, seconds);
    if (static_cast<int>(ticks.size()) <= maxTicks) {
      step = seconds;
      return ticks;
    }
  }
  for (int months = 1;; months = months < 12 ? (months == 1 ? 3 : months * 2) : months + 12) {
    if ((to - from) / (months * 28 * kDay) > maxTicks + 1) continue;
    std::vector<int64_t> ticks = MonthTicks(from, to, months);
    if (static_cast<int>(ticks.size()) <= maxTicks) {
      step = months * 30 * kDay;
      return ticks;
    }
  }
}

std::string TimeTickText(int64_t utc, int64_t step) {
  const int64_t days = FloorDiv(utc, kDay), seconds = utc - days * kDay;
  const CivilDate date = CivilOf(days);
  char text[32];
  if (step < kDay)
    std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(seconds / kHour),
                  static_cast<int>(seconds % kHour / 60));
  else if (step < 28 * kDay)
    std::snprintf(text, sizeof(text), "%02d-%02d", date.month, date.day);
  else
    std::snprintf(text, sizeof(text), "%04lld-%02d", static_cast<long long>(date.year), date.month);
  return text;
}

std::string UtcMinuteText(int64_t utc) {
  const CivilDate date = CivilOf(FloorDiv(utc, kDay));
  return std::to_string(date.year) + "-" + TimeTickText(utc, kDay) + " " +
         TimeTickText(utc, kHour) + " UTC";
}

std::vector<PlotColumn> PlotColumns(const std::vector<TimePoint>& points, Run run, int64_t from,
                                    int64_t to, int columns) {
  std::vector<PlotColumn> plotted;
  if (columns < 1 || to <= from || run.last >= points.size()) return plotted;
  const double perSecond = static_cast<double>(columns - 1) / static_cast<double>(to - from);
  for (size_t i = run.first; i <= run.last; ++i) {
    const TimePoint& point = points[i];
    const int column = static_cast<int>(std::lround((point.Middle() - from) * perSecond));
    if (column < 0 || column >= columns) continue;
    if (plotted.empty() || plotted.back().column != column) {
      plotted.push_back({column, point.min, point.max, point.value});
      continue;
    }
    PlotColumn& here = plotted.back();
    here.low = std::min(here.low, point.min);
    here.high = std::max(here.high, point.max);
    here.last = point.value;
  }
  return plotted;
}

}  // namespace ui
