#include "history/HistoryRetention.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "history/HistoryMeasures.h"

namespace {

// Where one level of summaries comes from: the samples, or the hours' summaries.
struct RollupSource {
  const char* table;
  const char* filter;  // which of its rows are of the level below
  const char* time;    // the column of the row's time
  const char* count;   // how many samples a group holds
  const char* min;     // suffixes of the value columns, for min, max and last
  const char* max;
  const char* last;
  const char* raw;
  int64_t span;  // of the summaries made
};

const RollupSource kSamplesToHours = {"samples", "1", "utc", "count(*)",  "",
                                      "",        "",  "raw", kHourSeconds};
const RollupSource kHoursToDays = {"summaries", "span = 3600", "start",    "sum(count)", "_min",
                                   "_max",      "_last",       "raw_last", kDaySeconds};

// INSERT of the groups of rows older than ?1 into summaries of `source.span`.
std::string RollupSql(const RollupSource& source) {
  const std::string span = std::to_string(source.span);
  const std::string bucket = std::string(source.time) + " - " + source.time + " % " + span;
  std::string columns = "drive, start, span, count";
  std::string values = "drive, start_of, " + span + ", " + source.count;
  std::string merge = "count = count + excluded.count";
  for (size_t i = 0; i < kMeasureCount; ++i) {
    const std::string name = MeasureName(i);
    columns += ", " + name + "_min, " + name + "_max, " + name + "_last";
    values += ", min(" + name + source.min + "), max(" + name + source.max +
              "), max(CASE WHEN latest = 1 THEN " + name + source.last + " END)";
    // A late row meets an existing summary: the extremes of both, the later row's last.
    for (const auto& [side, pick] : {std::pair{"_min", "min"}, std::pair{"_max", "max"}}) {
      const std::string column = name + side;
      merge += ", " + column + " = coalesce(" + pick + "(" + column + ", excluded." + column +
               "), " + column + ", excluded." + column + ")";
    }
    merge += ", " + name + "_last = coalesce(excluded." + name + "_last, " + name + "_last)";
  }
  columns += ", raw_last";
  values += std::string(", max(CASE WHEN latest = 1 THEN ") + source.raw + " END)";
  merge += ", raw_last = excluded.raw_last";
  return "INSERT INTO summaries(" + columns + ") SELECT " + values + " FROM (SELECT *, " + bucket +
         " AS start_of, row_number() OVER (PARTITION BY drive, " + bucket + " ORDER BY " +
         source.time + " DESC) AS latest FROM " + source.table + " WHERE " + source.filter +
         " AND " + source.time + " < ?1) WHERE 1 GROUP BY drive, start_of" +
         " ON CONFLICT(drive, span, start) DO UPDATE SET " + merge;
}

std::string DeleteSql(const RollupSource& source) {
  return std::string("DELETE FROM ") + source.table + " WHERE " + source.filter + " AND " +
         source.time + " < ?1";
}

int64_t FloorTo(int64_t time, int64_t unit) { return time - ((time % unit) + unit) % unit; }

int Roll(SqliteDatabase& db, const RollupSource& source, int64_t before) {
  for (const std::string& sql : {RollupSql(source), DeleteSql(source)}) {
    SqliteStatement statement(db, sql);
    if (statement.PrepareCode() != SQLITE_OK) return statement.PrepareCode();
    statement.Bind(1, before);
    const int code = statement.Step();
    if (code != SQLITE_DONE) return code;
  }
  return SQLITE_OK;
}

}  // namespace

int CompactHistory(SqliteDatabase& db, int64_t nowUtc) {
  SqliteTransaction transaction(db);
  int code = transaction.Begin();
  if (code != SQLITE_OK) return code;
  code = Roll(db, kSamplesToHours, FloorTo(nowUtc - kKeepSamplesSeconds, kHourSeconds));
  if (code != SQLITE_OK) return code;
  code = Roll(db, kHoursToDays, FloorTo(nowUtc - kKeepHoursSeconds, kDaySeconds));
  if (code != SQLITE_OK) return code;
  return transaction.Commit();
}
