#include "app/HistoryDatabase.h"

#include <windows.h>

#include "history/HistoryLocation.h"
#include "ui/Utf8.h"

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The program's path comes in the ANSI code page, as the rest of the window takes it.
std::string Utf8OfAnsi(const std::string& ansi) {
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return ui::Utf8(wide);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ui::Utf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a file can be made in `folder` (tried with a file of our own, removed at once).
bool CanWriteIn(const std::string& folder) {
  HANDLE file = CreateFileW(ui::Utf16(folder + "kestrel-write-check.tmp").c_str(), GENERIC_WRITE,
                            0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

std::string HistoryDatabaseFor(const std::string& programPath) {
  HistoryPlace place;
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) place.localAppData = ui::Utf8(std::wstring(folder, length));
  place.programFolder = FolderOf(Utf8OfAnsi(programPath));
  place.portable = !place.programFolder.empty() && !FileExists(place.programFolder + "uninstall.exe");
  place.programFolderWritable = place.portable && CanWriteIn(place.programFolder);
  return HistoryDatabasePath(place);
}

void MakeHistoryFolder(const std::string& databasePath) {
  CreateDirectoryW(ui::Utf16(FolderOf(databasePath)).c_str(), nullptr);
}
