#include "app/HistorySeries.h"

#include <map>
#include <optional>

namespace {

constexpr int64_t kDay = 86400;

int64_t DayOf(int64_t utc) { return utc >= 0 ? utc / kDay : (utc - kDay + 1) / kDay; }

// Whether `row` is of `drive`; the namespace is matched once the lowest one is known.
bool SameDrive(const DriveKey& row, const DriveKey& drive) {
  return row.model == drive.model && row.serial == drive.serial;
}

std::optional<uint32_t> LowestNamespace(const std::vector<HistoryRow>& rows,
                                        const DriveKey& drive) {
  std::optional<uint32_t> lowest;
  for (const HistoryRow& row : rows)
    if (SameDrive(row.drive, drive) && (!lowest || row.drive.nvmeNamespace < *lowest))
      lowest = row.drive.nvmeNamespace;
  return lowest;
}

// Bytes written per UTC day: the counter at the day's last row less the counter at the
// previous day's last row. A day after one without rows has no figure (what was written
// while the program did not run cannot be given to a day), nor has a day whose counter went
// back (another drive under the same name, a counter reset).
HistorySeries WrittenPerDay(const std::vector<const HistoryRow*>& rows) {
  std::map<int64_t, int64_t> lastOfDay;
  const size_t written = static_cast<size_t>(Measure::HostBytesWritten);
  for (const HistoryRow* row : rows)
    if (row->last[written])
      lastOfDay[DayOf(row->utc + (row->span > 0 ? row->span - 1 : 0))] = *row->last[written];
  HistorySeries series;
  series.step = 0;  // days touch each other; a missing day is a gap
  for (auto day = lastOfDay.begin(); day != lastOfDay.end(); ++day) {
    if (day == lastOfDay.begin()) continue;
    const auto previous = std::prev(day);
    if (previous->first != day->first - 1 || day->second < previous->second) continue;
    const double bytes = static_cast<double>(day->second - previous->second);
    series.points.push_back({day->first * kDay, kDay, bytes, bytes, bytes});
  }
  return series;
}

}  // namespace

HistorySeries SeriesOf(const std::vector<HistoryRow>& rows, const DriveKey& drive,
                       HistoryGraph graph) {
  const std::optional<uint32_t> nvmeNamespace = LowestNamespace(rows, drive);
  std::vector<const HistoryRow*> own;
  for (const HistoryRow& row : rows)
    if (nvmeNamespace && SameDrive(row.drive, drive) && row.drive.nvmeNamespace == *nvmeNamespace)
      own.push_back(&row);
  if (graph == HistoryGraph::WrittenPerDay) return WrittenPerDay(own);

  const size_t value = static_cast<size_t>(graph == HistoryGraph::Temperature ? Measure::Temperature
                                                                              : Measure::Life);
  HistorySeries series;
  series.step = kHistorySampleStep;
  for (const HistoryRow* row : own) {
    if (!row->last[value]) continue;
    const double last = static_cast<double>(*row->last[value]);
    const double low = row->min[value] ? static_cast<double>(*row->min[value]) : last;
    const double high = row->max[value] ? static_cast<double>(*row->max[value]) : last;
    series.points.push_back({row->utc, row->span, last, low, high});
  }
  return series;
}
