// What became of a history call. Every failure leaves the caller running without history.
#pragma once

#include <string>

enum class HistoryOutcome {
  Ok,
  Locked,       // another program holds the database longer than the store waits
  ReadOnly,     // the file or its folder cannot be written
  Full,         // the disk (or the store's page limit) is full
  Corrupt,      // the file is damaged (it has been moved aside)
  Newer,        // written by a newer version of the program: left untouched
  Unavailable,  // any other failure, or the store is not open
};

// "locked", "read-only", ...: the outcome's name in logs and tests.
const char* HistoryOutcomeName(HistoryOutcome outcome);
// The outcome of a SQLite result code (an extended code is taken by its primary part).
HistoryOutcome HistoryOutcomeOfSqlite(int code);
