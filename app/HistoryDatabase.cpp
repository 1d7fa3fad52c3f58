#include "app/HistoryDatabase.h"

#include <windows.h>

#include "history/HistoryLocation.h"
#include "ui/Utf8.h"

std::string UserHistoryDatabase(const std::string& programFolder) {
  HistoryPlace place;
  place.programFolder = programFolder;
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) place.localAppData = ui::Utf8(std::wstring(folder, length));
  return HistoryDatabasePath(place);
}
