// Where the history database lives: one per user, %LOCALAPPDATA%\Kestrel\history.db; the
// portable build keeps it beside its program when that folder can be written, else in the
// same per-user place.
#pragma once

#include <string>

struct HistoryPlace {
  std::string localAppData;   // %LOCALAPPDATA%; empty when the user has none
  std::string programFolder;  // the folder of the running program
  bool portable = false;
  bool programFolderWritable = false;
};

constexpr char kHistoryFileName[] = "history.db";

// The database's path; empty when there is nowhere to keep it (no history then).
std::string HistoryDatabasePath(const HistoryPlace& place);
