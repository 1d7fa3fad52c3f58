#include "maintenance/SystemVolumes.h"

#include <cctype>
#include <vector>

#include "platform/os.h"

namespace {

constexpr const char* kMemoryManagement =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

void AddLetter(std::string& letters, char c) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (letter >= 'A' && letter <= 'Z' && letters.find(letter) == std::string::npos)
    letters += letter;
}

// The drive letter of each text of a multi-string such as "\??\C:\pagefile.sys" or
// "C:\pagefile.sys 0 0" ("?:" means any volume Windows picks and names no letter).
void AddLettersOfPageFiles(std::string& letters, const std::vector<char>& multi) {
  size_t start = 0;
  while (start < multi.size() && multi[start] != '\0') {
    const std::string entry(&multi[start]);
    const size_t colon = entry.find(':');
    if (colon != std::string::npos && colon > 0) AddLetter(letters, entry[colon - 1]);
    start += entry.size() + 1;
  }
}

void AddPageFileLetters(std::string& letters) {
  HKEY key = nullptr;
  if (os::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMemoryManagement, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return;
  // ExistingPageFiles names the files in use (Vista on); PagingFiles the configured ones.
  for (const char* name : {"ExistingPageFiles", "PagingFiles"}) {
    DWORD type = 0, size = 0;
    if (os::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_MULTI_SZ && type != REG_SZ) || size == 0)
      continue;
    std::vector<char> data(size + 2, '\0');  // room for the terminators a value may lack
    if (os::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size) == ERROR_SUCCESS)
      AddLettersOfPageFiles(letters, data);
  }
  os::RegCloseKey(key);
}

}  // namespace

std::string SystemVolumeLetters() {
  std::string letters;
  char folder[MAX_PATH + 1] = {};
  const UINT length = os::GetWindowsDirectoryA(folder, sizeof(folder));
  if (length >= 2 && length < sizeof(folder) && folder[1] == ':') AddLetter(letters, folder[0]);
  AddPageFileLetters(letters);
  return letters;
}

std::string FirstSystemRoot(const std::vector<std::string>& roots, const std::string& letters) {
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    if (letters.find(letter) != std::string::npos) return root;
  }
  return "";
}
