/*
 * Maps history outcomes to their log names, and SQLite result codes to outcomes, so callers deal
 * with a few kinds of failure rather than raw codes.
 */
#include "history/HistoryOutcome.h"

#include <sqlite3.h>

const char* HistoryOutcomeName(HistoryOutcome outcome) {
  switch (outcome) {
    case HistoryOutcome::Ok: return "ok";
    case HistoryOutcome::Locked: return "locked";
    case HistoryOutcome::ReadOnly: return "read-only";
    case HistoryOutcome::Full: return "full";
    case HistoryOutcome::Corrupt: return "corrupt";
    case HistoryOutcome::Newer: return "newer";
    case HistoryOutcome::Unavailable: return "unavailable";
  }
  // Reached only for a value outside the enumerators, which reads as unavailable.
  return "unavailable";
}

HistoryOutcome HistoryOutcomeOfSqlite(int code) {
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT (517) masks to SQLITE_BUSY (5) and
  // gives Locked.
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return HistoryOutcome::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return HistoryOutcome::Locked;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return HistoryOutcome::ReadOnly;
    case SQLITE_FULL: return HistoryOutcome::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return HistoryOutcome::Corrupt;
    default: return HistoryOutcome::Unavailable;
  }
}
