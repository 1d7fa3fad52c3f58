// Where this program keeps the health history: %LOCALAPPDATA%\Kestrel\history.db, or beside a
// portable program (one without the installer's uninstall.exe beside it) whose folder can be
// written; HistoryDatabasePath has the rule. UTF-8, as SQLite takes it; empty when there is
// no such place. It tries a file in the program's folder, so it runs on the history lane,
// not the window's thread.
#pragma once

#include <string>

std::string HistoryDatabaseFor(const std::string& programPath);
// Makes the folder the database is to be in (one level: %LOCALAPPDATA%\Kestrel).
void MakeHistoryFolder(const std::string& databasePath);
