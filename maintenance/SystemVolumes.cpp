#include "maintenance/SystemVolumes.h"

#include <algorithm>

#include "disklib/discovery/MachineVolumes.h"
#include "disklib/discovery/Texts.h"
#include "platform/WideText.h"
#include "platform/os.h"

namespace {

constexpr const char* kMemoryManagement =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
constexpr const char* kSetup = "SYSTEM\\Setup";

// One volume Windows runs from, as found: its name, or what could not be resolved.
struct SystemVolume {
  std::string name;        // "\\?\Volume{...}\"; empty when not resolved
  std::string unresolved;  // the folder, file or NT name whose volume was not found
};

// The volume a file or folder lies on: its mount point, then the volume mounted there.
SystemVolume VolumeOfPath(const std::string& path) {
  SystemVolume found{"", path};
  WCHAR mountPoint[MAX_PATH + 1] = {};
  WCHAR name[MAX_PATH + 1] = {};
  const wide::Text file = wide::FromUtf8(path);
  if (os::GetVolumePathNameW(file.data(), mountPoint, MAX_PATH + 1) &&
      os::GetVolumeNameForVolumeMountPointW(mountPoint, name, MAX_PATH + 1))
    found = {wide::ToUtf8(name), ""};
  return found;
}

// A registry value as text; REG_MULTI_SZ keeps its zeros. False when it is absent.
bool ReadRegistryText(const char* keyName, const char* valueName, std::vector<char>& text) {
  HKEY key = nullptr;
  if (os::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  bool read = os::RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) ==
                  ERROR_SUCCESS &&
              (type == REG_MULTI_SZ || type == REG_SZ) && size > 0;
  if (read) {
    text.assign(size + 2, '\0');  // room for the terminators a value may lack
    read = os::RegQueryValueExA(key, valueName, nullptr, &type,
                                reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS;
  }
  os::RegCloseKey(key);
  return read;
}

// The page files of a multi-string such as "\??\C:\pagefile.sys" or "C:\pagefile.sys 0 0"
// ("?:" stands for any volume Windows picks and names none).
void AddPageFiles(const std::vector<char>& multi, std::vector<SystemVolume>& volumes) {
  for (size_t start = 0; start < multi.size() && multi[start] != '\0';) {
    std::string entry(&multi[start]);
    start += entry.size() + 1;
    if (entry.rfind("\\??\\", 0) == 0) entry.erase(0, 4);
    if (entry.size() < 3 || entry[1] != ':' || entry[0] == '?') continue;
    const size_t sizes = entry.find(' ');  // PagingFiles: the file, then its sizes
    volumes.push_back(VolumeOfPath(entry.substr(0, sizes)));
  }
}

// The volume whose NT device is `ntName` ("\Device\HarddiskVolume1").
SystemVolume VolumeOfDevice(const std::string& ntName, const std::vector<_VOLUME>& machineVolumes) {
  for (const _VOLUME& volume : machineVolumes) {
    // QueryDosDevice takes the name without "\\?\" and without the trailing backslash.
    if (volume.Name.size() < 6 || volume.Name.back() != '\\') continue;
    const wide::Text device = wide::FromUtf8(volume.Name.substr(4, volume.Name.size() - 5));
    WCHAR target[MAX_PATH + 1] = {};
    if (os::QueryDosDeviceW(device.data(), target, MAX_PATH + 1) != 0 &&
        text::SameIgnoringCase(wide::ToUtf8(target), ntName))
      return {volume.Name, ""};
  }
  return {"", ntName};
}

// The volumes Windows runs from, the Windows folder's first.
std::vector<SystemVolume> WindowsVolumes(const std::vector<_VOLUME>& machineVolumes) {
  std::vector<SystemVolume> volumes;
  char folder[MAX_PATH + 1] = {};
  const UINT length = os::GetWindowsDirectoryA(folder, sizeof folder);
  volumes.push_back(length > 0 && length < sizeof folder ? VolumeOfPath(folder)
                                                         : SystemVolume{"", "the Windows folder"});
  // ExistingPageFiles names the files in use (Vista on); PagingFiles the configured ones.
  std::vector<char> text;
  for (const char* name : {"ExistingPageFiles", "PagingFiles"})
    if (ReadRegistryText(kMemoryManagement, name, text)) AddPageFiles(text, volumes);
  // Every Windows since NT records the partition it boots from at set-up. Where the value
  // is missing, the PC boots from the Windows volume's own partition, checked above.
  if (ReadRegistryText(kSetup, "SystemPartition", text) && text[0] != '\0')
    volumes.push_back(VolumeOfDevice(std::string(text.data()), machineVolumes));
  return volumes;
}

}  // namespace

WindowsDiskCheck CheckWindowsDisk(uint32_t diskNumber, const std::vector<_VOLUME>& machineVolumes) {
  WindowsDiskCheck unknown;
  for (const SystemVolume& system : WindowsVolumes(machineVolumes)) {
    const _VOLUME* mapped = nullptr;
    for (const _VOLUME& volume : machineVolumes)
      if (!system.name.empty() && text::SameIgnoringCase(volume.Name, system.name)) mapped = &volume;
    if (!mapped || !mapped->DisksKnown) {
      // Kept until the end: a volume known to lie on this disk says more.
      if (unknown.volume.empty())
        unknown.volume = mapped ? VolumeShownName(*mapped)
                                : (system.name.empty() ? system.unresolved : system.name);
      continue;
    }
    if (std::binary_search(mapped->Disks.begin(), mapped->Disks.end(), diskNumber))
      return {WindowsDiskCheck::kWindowsDisk, VolumeShownName(*mapped)};
  }
  if (!unknown.volume.empty()) return unknown;
  return {WindowsDiskCheck::kNotWindowsDisk, ""};
}
