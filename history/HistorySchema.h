// The history database's tables, by version. PRAGMA user_version holds the version; each
// migration brings a database one version up in a transaction of its own, so a database
// left by an older program is brought up to date on open, and one interrupted mid-way is
// still at a whole version.
#pragma once

#include "history/Sqlite.h"

constexpr int kHistorySchemaVersion = 3;

enum class SchemaResult {
  Ready,   // at the version asked for
  Newer,   // written by a newer program: left alone
  Failed,  // a statement failed (the database's error says which)
};

// Brings the database to `target` (tests stop at an older version to make one).
SchemaResult MigrateHistory(SqliteDatabase& db, int target = kHistorySchemaVersion);
// PRAGMA user_version; -1 when it cannot be read.
int HistorySchemaVersionOf(SqliteDatabase& db);
