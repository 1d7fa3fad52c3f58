// The volumes of the simulated machine: drive letters and types, the FindFirstVolumeW
// listing by name, each volume's paths, the volume a path lies on and the NT device behind
// a name. Buffers too small get the errors Windows gives, and nothing is written past their
// end.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/WideText.h"
#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

bool Same(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && Same(text.substr(0, prefix.size()), prefix);
}

std::string Narrow(LPCWSTR text) { return text ? wide::ToUtf8(text) : std::string(); }

// Copies `text` and its terminating zero; sets `errorIfShort` when it does not fit.
bool CopyOut(const std::string& text, LPWSTR buffer, DWORD length, DWORD errorIfShort) {
  const wide::Text units = wide::FromUtf8(text);  // with its zero
  if (!buffer || length < units.size()) {
    SetLastError(errorIfShort);
    return false;
  }
  std::copy(units.begin(), units.end(), buffer);
  SetLastError(ERROR_SUCCESS);
  return true;
}

// The next volume the mount manager lists (every one with a name), from `index` on.
size_t NextListed(const sim::Machine& machine, size_t index) {
  while (index < machine.volumes.size() && machine.volumes[index].name.empty()) ++index;
  return index;
}

// The volume named `pathOrName` or mounted there (its letter root or a mount folder).
const sim::Volume* MountedAt(const sim::Machine& machine, const std::string& pathOrName) {
  for (const sim::Volume& volume : machine.volumes) {
    if (!volume.name.empty() && Same(volume.name, pathOrName)) return &volume;
    for (const std::string& path : volume.Paths())
      if (Same(path, pathOrName)) return &volume;
  }
  return nullptr;
}

const sim::Volume* VolumeNamed(const sim::Machine& machine, const std::string& name) {
  for (const sim::Volume& volume : machine.volumes)
    if (!volume.name.empty() && Same(volume.name, name)) return &volume;
  return nullptr;
}

}  // namespace

DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  std::vector<std::string> roots;
  for (const auto& volume : sim::Current().volumes)
    if (!volume.root.empty()) roots.push_back(volume.root);
  std::sort(roots.begin(), roots.end());
  std::string list;
  for (const auto& root : roots) list += root + '\0';
  // The list ends with a second zero; the length returned excludes that last one.
  const DWORD length = static_cast<DWORD>(list.size());
  if (!buffer || bufferLength < length + 1) return length + 1;
  std::memcpy(buffer, list.data(), length);
  buffer[length] = '\0';
  return length;
}

UINT GetDriveTypeA(LPCSTR rootPathName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::Volume* volume = rootPathName ? MountedAt(sim::Current(), rootPathName) : nullptr;
  return volume ? volume->driveType : DRIVE_NO_ROOT_DIR;
}

HANDLE FindFirstVolumeW(LPWSTR volumeName, DWORD bufferLength) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  const size_t first = NextListed(machine, 0);
  if (first == machine.volumes.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  if (!CopyOut(machine.volumes[first].name, volumeName, bufferLength,
               ERROR_FILENAME_EXCED_RANGE))
    return INVALID_HANDLE_VALUE;
  const uintptr_t handle = machine.system.NewHandle("volume search");
  machine.volumeSearches[handle] = first + 1;
  return reinterpret_cast<HANDLE>(handle);
}

BOOL FindNextVolumeW(HANDLE findVolume, LPWSTR volumeName, DWORD bufferLength) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  auto search = machine.volumeSearches.find(reinterpret_cast<uintptr_t>(findVolume));
  if (search == machine.volumeSearches.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const size_t next = NextListed(machine, search->second);
  if (next >= machine.volumes.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  if (!CopyOut(machine.volumes[next].name, volumeName, bufferLength,
               ERROR_FILENAME_EXCED_RANGE))
    return FALSE;
  search->second = next + 1;
  return TRUE;
}

BOOL FindVolumeClose(HANDLE findVolume) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  const auto handle = reinterpret_cast<uintptr_t>(findVolume);
  if (machine.volumeSearches.erase(handle) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  machine.system.handles.erase(handle);
  return TRUE;
}

BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR volumeName, LPWCH volumePathNames,
                                      DWORD bufferLength, PDWORD returnLength) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string name = Narrow(volumeName);
  if (name.empty() || name.back() != '\\') {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const sim::Volume* volume = VolumeNamed(sim::Current(), name);
  if (!volume) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Each path with its zero, and one zero more that ends the list.
  std::vector<WCHAR> list;
  for (const std::string& path : volume->Paths()) {
    const wide::Text units = wide::FromUtf8(path);
    list.insert(list.end(), units.begin(), units.end());
  }
  list.push_back(0);
  if (returnLength) *returnLength = static_cast<DWORD>(list.size());
  if (!volumePathNames || bufferLength < list.size()) {
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::copy(list.begin(), list.end(), volumePathNames);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The deepest path of a volume (letter or mount folder) that `fileName` lies under.
BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePathName, DWORD bufferLength) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string file = Narrow(fileName);
  std::string best;
  for (const sim::Volume& volume : sim::Current().volumes)
    for (const std::string& path : volume.Paths())
      if ((StartsWith(file, path) || Same(file + "\\", path)) && path.size() > best.size())
        best = path;
  if (best.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return CopyOut(best, volumePathName, bufferLength, ERROR_FILENAME_EXCED_RANGE);
}

BOOL GetVolumeNameForVolumeMountPointW(LPCWSTR volumeMountPoint, LPWSTR volumeName,
                                       DWORD bufferLength) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string point = Narrow(volumeMountPoint);
  if (point.empty() || point.back() != '\\') {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const sim::Volume* volume = MountedAt(sim::Current(), point);
  // A network drive is no mount point of this machine.
  if (volume && !volume->name.empty())
    return CopyOut(volume->name, volumeName, bufferLength, ERROR_FILENAME_EXCED_RANGE);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

UINT GetDriveTypeW(LPCWSTR rootPathName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::Volume* volume = MountedAt(sim::Current(), Narrow(rootPathName));
  return volume ? volume->driveType : DRIVE_NO_ROOT_DIR;
}

// "Volume{GUID}" (a volume name without "\\?\" and the trailing backslash) or "C:": the
// NT device behind it, as a list of one name.
DWORD QueryDosDeviceW(LPCWSTR deviceName, LPWSTR targetPath, DWORD max) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string device = Narrow(deviceName);
  for (const sim::Volume& volume : sim::Current().volumes) {
    if (volume.name.empty()) continue;
    const std::string bare = volume.name.substr(4, volume.name.size() - 5);
    if (!Same(bare, device) && !(volume.root.size() >= 2 && Same(volume.root.substr(0, 2), device)))
      continue;
    const wide::Text target = wide::FromUtf8(volume.ntName);  // with its zero
    const DWORD needed = static_cast<DWORD>(target.size() + 1);
    if (!targetPath || max < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::copy(target.begin(), target.end(), targetPath);
    targetPath[target.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return needed;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

}  // namespace os
