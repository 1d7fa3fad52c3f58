// Reading the history back (kestrel-cli history, the window's graphs): samples and the
// summaries of older hours and days, oldest first, drive by drive. Reading goes on while
// another program writes (WAL readers see the last commit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/HistoryOutcome.h"
#include "history/HistoryRecords.h"
#include "history/Sqlite.h"

struct HistoryFilter {
  std::string drive;          // the serial number or the model (any case); empty: every drive
  int64_t since = INT64_MIN;  // rows that end after this time
};

// From an open database of the current schema.
HistoryOutcome QueryHistory(SqliteDatabase& db, const HistoryFilter& filter,
                            std::vector<HistoryRow>& rows);
// Opens the file read-only, checks its schema version and reads it; `error` says why not.
HistoryOutcome ReadHistoryFile(const std::string& path, const HistoryFilter& filter,
                               std::vector<HistoryRow>& rows, std::string& error);
