// The history page's three graphs from the rows the history keeps: a drive's temperature and
// remaining life as they were sampled (and summarised), and the bytes it was written each UTC
// day, from its written-bytes counter.
#pragma once

#include <cstdint>
#include <vector>

#include "history/HistoryRecords.h"
#include "ui/TimeSeries.h"

enum class HistoryGraph { Temperature, Life, WrittenPerDay, Count };

struct HistorySeries {
  std::vector<ui::TimePoint> points;  // oldest first
  int64_t step = 0;                   // the longest break while the program runs
};

// The longest break between two samples of a drive while the program runs: it samples every
// drive at least hourly, so a longer break (with an hour of slack) is time it did not run.
constexpr int64_t kHistorySampleStep = 2 * 3600;

// The rows of `drive` alone (model and serial number as given; of an NVMe controller's
// namespaces, the lowest one found), as the series of `graph`. Rows of other drives, and
// rows without the value, are left out.
HistorySeries SeriesOf(const std::vector<HistoryRow>& rows, const DriveKey& drive,
                       HistoryGraph graph);
