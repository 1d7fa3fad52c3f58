// What the history keeps: every sample for 30 days, then the minimum, maximum and last value
// of each hour for a year, and of each day after that.
#pragma once

#include <cstdint>

#include "history/Sqlite.h"

constexpr int64_t kHourSeconds = 3600;
constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kKeepSamplesSeconds = 30 * kDaySeconds;
constexpr int64_t kKeepHoursSeconds = 365 * kDaySeconds;

// Summarises the samples older than 30 days into hours and the hours older than a year into
// days (whole hours and whole UTC days only), and deletes what was summarised, in one
// transaction. A summary that already exists for an hour or day takes the late rows in. The
// SQLite result code.
int CompactHistory(SqliteDatabase& db, int64_t nowUtc);
