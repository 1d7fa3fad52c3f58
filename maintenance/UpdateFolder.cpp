#include "maintenance/UpdateFolder.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "disklib/discovery/Texts.h"

namespace {

// Full control for the system and the administrators, reading for users; nothing is taken
// over from the parent folder, which may be one any user can write to (a portable copy).
const char kPrivateFolder[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

bool IsReparsePoint(DWORD attributes) { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }

// Calls `visit` for each entry of the folder (not "." and "..") with its full path.
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") visit(folder + "\\" + name, entry.dwFileAttributes);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

// Removes a file, a folder with its content, or a link or junction itself.
void RemoveEntry(const std::string& path, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return;
  }
  if (!IsReparsePoint(attributes))
    ForEachEntry(path, [](const std::string& inner, DWORD innerAttributes) {
      RemoveEntry(inner, innerAttributes);
    });
  RemoveDirectoryA(path.c_str());
}

void MakeParents(const std::string& folder) {
  for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES)
      CreateDirectoryA(part.c_str(), nullptr);
  }
}

}  // namespace

bool MakeNewUpdateFolder(const std::string& folder, std::string& finding) {
  const DWORD old = GetFileAttributesA(folder.c_str());
  if (old != INVALID_FILE_ATTRIBUTES) RemoveEntry(folder, old);
  if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
    finding = "the earlier download folder cannot be removed (a file in it is in use)";
    return false;
  }
  MakeParents(folder);
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
          kPrivateFolder, SDDL_REVISION_1, &security.lpSecurityDescriptor, nullptr)) {
    finding = "no security descriptor (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Made by this call: a folder someone else made in the meantime is refused.
  const bool made = CreateDirectoryA(folder.c_str(), &security) != FALSE;
  const DWORD error = GetLastError();
  LocalFree(security.lpSecurityDescriptor);
  if (!made) finding = "the folder cannot be made (error " + std::to_string(error) + ")";
  return made;
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::vector<std::string> files;
  ForEachEntry(folder, [&files](const std::string& path, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files.push_back(path);
    } else if (!IsReparsePoint(attributes)) {
      for (std::string& inner : FilesInFolder(path)) files.push_back(std::move(inner));
    }
  });
  return files;
}

void EmptyFolderExcept(const std::string& folder, const std::string& keep) {
  ForEachEntry(folder, [&keep](const std::string& path, DWORD attributes) {
    if (!text::SameIgnoringCase(path, keep)) RemoveEntry(path, attributes);
  });
}
