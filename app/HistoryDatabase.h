// Where this window finds the health history's database: the user's %LOCALAPPDATA%\Kestrel
// (HistoryDatabasePath has the rule); empty when the user has no such folder.
#pragma once

#include <string>

std::string UserHistoryDatabase(const std::string& programFolder);
