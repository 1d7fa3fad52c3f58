/*
 * Reads samples and summaries back through one query that gives both kinds of row the same
 * columns, and turns each result row into a HistoryRow. ReadHistoryFile opens a file itself,
 * accepts only the current schema version, then calls QueryHistory.
 */
#include "history/HistoryQuery.h"

#include <sqlite3.h>

#include "history/HistoryMeasures.h"
#include "history/HistorySchema.h"

namespace {

// Both kinds of row in one shape: drive, time, span, count, then last, min and max of each
// value, then the raw values.
std::string QuerySql() {
  // The sample side repeats each measure three times so that a sample's last, min and max are
  // equal. The summary side lists every _last column, then every _min, then every _max, the order
  // QueryHistory reads them in.
  std::string sampleValues, summaryValues;
  for (const char* part : {"_last", "_min", "_max"})
    for (size_t i = 0; i < kMeasureCount; ++i) {
      sampleValues += std::string(", s.") + MeasureName(i);
      summaryValues += std::string(", u.") + MeasureName(i) + part;
    }
  const std::string driveMatch =
      "(?1 = '' OR d.serial = ?1 COLLATE NOCASE OR d.model = ?1 COLLATE NOCASE)";
  // A summary is kept when it ends after the filter time, so an hour or day that straddles it
  // comes back whole. Sorting by model, serial, namespace and time keeps each drive's rows
  // together, oldest first.
  return "SELECT d.model, d.serial, d.namespace, s.utc, 0, 1" + sampleValues +
         ", s.raw FROM samples s JOIN drives d ON d.id = s.drive WHERE " + driveMatch +
         " AND s.utc >= ?2 UNION ALL SELECT d.model, d.serial, d.namespace, u.start, u.span, "
         "u.count" +
         summaryValues + ", u.raw_last FROM summaries u JOIN drives d ON d.id = u.drive WHERE " +
         driveMatch + " AND u.start + u.span > ?2 ORDER BY 1, 2, 3, 4";
}

}  // namespace

HistoryOutcome QueryHistory(SqliteDatabase& db, const HistoryFilter& filter,
                            std::vector<HistoryRow>& rows) {
  rows.clear();
  SqliteStatement query(db, QuerySql());
  if (query.PrepareCode() != SQLITE_OK) return HistoryOutcomeOfSqlite(query.PrepareCode());
  query.Bind(1, filter.drive);
  query.Bind(2, filter.since);
  int code;
  while ((code = query.Step()) == SQLITE_ROW) {
    HistoryRow row;
    row.drive = {query.Text(0), query.Text(1), static_cast<uint32_t>(query.Int(2))};
    row.utc = query.Int(3);
    row.span = query.Int(4);
    row.count = query.Int(5);
    // Six fixed columns come first; with ten measures the raw text lands at column 36.
    int column = 6;
    for (auto* values : {&row.last, &row.min, &row.max})
      for (size_t i = 0; i < kMeasureCount; ++i) (*values)[i] = query.OptionalInt(column++);
    row.raw = ParseRawFields(query.Text(column));
    rows.push_back(std::move(row));
  }
  // DONE maps to Ok; any other code ends the loop and leaves the rows read so far in place.
  return HistoryOutcomeOfSqlite(code);
}

HistoryOutcome ReadHistoryFile(const std::string& path, const HistoryFilter& filter,
                               std::vector<HistoryRow>& rows, std::string& error) {
  SqliteDatabase db;
  int code = db.Open(path, true);
  if (code != SQLITE_OK) {
    error = std::string("cannot open ") + path + ": " + sqlite3_errstr(code);
    return HistoryOutcomeOfSqlite(code);
  }
  // Lets a read wait up to two seconds for a writer's lock.
  sqlite3_busy_timeout(db.Handle(), 2000);
  const int version = HistorySchemaVersionOf(db);
  if (version != kHistorySchemaVersion) {
    error = version < 0 ? path + ": " + db.LastError()
                        : path + " has schema version " + std::to_string(version) +
                              ", this program reads " + std::to_string(kHistorySchemaVersion) +
                              (version < kHistorySchemaVersion
                                   ? " (Kestrel brings it up to date when it starts)"
                                   : "");
    // An unreadable version is reported with the database's own code; an older version is
    // Unavailable, as this reader does not migrate.
    if (version < 0) return HistoryOutcomeOfSqlite(db.LastCode());
    return version > kHistorySchemaVersion ? HistoryOutcome::Newer : HistoryOutcome::Unavailable;
  }
  const HistoryOutcome outcome = QueryHistory(db, filter, rows);
  if (outcome != HistoryOutcome::Ok) error = path + ": " + db.LastError();
  return outcome;
}
