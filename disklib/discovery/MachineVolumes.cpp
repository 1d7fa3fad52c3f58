/*
 * Lists every volume on the machine, with its paths, its drive type and the sorted disk numbers
 * its extents lie on. ReadMachineVolumes walks the volume search and calls ReadVolume for each
 * name. ReadVolume reads the paths, sorts letter roots first, takes the drive type from the first
 * path, and then asks ReadVolumeDisks for the disks unless the volume is optical. ReadVolumeDisks
 * grows the extents buffer when the answer is ERROR_MORE_DATA, and DisksOfAnswer checks that
 * answer before reducing it to unique disk numbers.
 */
#include "disklib/discovery/MachineVolumes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/WideText.h"
#include "platform/os.h"

namespace {

// Far above the extents of any volume (a spanned volume has one per disk and piece).
constexpr DWORD kMaxExtents = 4096;
// The count field plus any padding before the first DISK_EXTENT, so both the buffer size and each
// extent's offset match the structure's real layout.
constexpr size_t kExtentsHeader = offsetof(VOLUME_DISK_EXTENTS, Extents);

std::string ErrorText(DWORD error) { return "error " + std::to_string(error); }

// Sends the extents query with a buffer for `count` extents.
BOOL QueryExtents(HANDLE volume, std::vector<uint8_t>& buffer, DWORD count, DWORD& returned) {
  // Zero-filling gives a failed call a known background. The count is capped at kMaxExtents by
  // every caller, so the size cannot overflow a DWORD.
  buffer.assign(kExtentsHeader + count * sizeof(DISK_EXTENT), 0);
  returned = 0;
  return os::DeviceIoControl(volume, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0,
                             buffer.data(), static_cast<DWORD>(buffer.size()), &returned,
                             nullptr);
}

// The extents in `buffer` as disk numbers, or false when the answer is not a sound list.
bool DisksOfAnswer(const std::vector<uint8_t>& buffer, DWORD returned,
                   std::vector<uint32_t>& disks) {
  // A reply too short to hold the count leaves nothing to read.
  if (returned < kExtentsHeader) return false;
  DWORD count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  // The count must be 1 to kMaxExtents, and every extent it claims must fit both in the bytes
  // returned and in the buffer; otherwise the list is rejected as unsound.
  if (count == 0 || count > kMaxExtents ||
      returned < kExtentsHeader + count * sizeof(DISK_EXTENT) ||
      buffer.size() < kExtentsHeader + count * sizeof(DISK_EXTENT))
    return false;
  disks.clear();
  for (DWORD i = 0; i < count; ++i) {
    DISK_EXTENT extent{};
    // Copying each extent out with memcpy avoids reading a misaligned DISK_EXTENT straight from
    // the byte buffer.
    std::memcpy(&extent, buffer.data() + kExtentsHeader + i * sizeof(DISK_EXTENT),
                sizeof extent);
    disks.push_back(extent.DiskNumber);
  }
  // Disks come out ascending and without repeats. For example, extents on disks 1, 0 and 1 give
  // {0, 1}. MatchVolumes relies on this order for its binary search.
  std::sort(disks.begin(), disks.end());
  disks.erase(std::unique(disks.begin(), disks.end()), disks.end());
  return true;
}

// The paths of a volume; false with the system error when they cannot be read.
bool ReadVolumePaths(const WCHAR* name, std::vector<std::string>& paths, DWORD& error) {
  std::vector<WCHAR> buffer(MAX_PATH + 1, 0);
  // Each failure with ERROR_MORE_DATA resizes the buffer to the reported need and tries again, up
  // to three tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD needed = 0;
    if (os::GetVolumePathNamesForVolumeNameW(name, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), &needed)) {
      // Zero-terminated paths, the list ended by an empty one (or by the answer's end).
      const size_t end = std::min<size_t>(needed, buffer.size());
      paths.clear();
      // For example, "C:\", NUL, "D:\m", NUL, NUL gives the paths "C:\" (length 3, next start 4)
      // and "D:\m", then stops at the empty entry.
      for (size_t at = 0; at < end && buffer[at] != 0;) {
        size_t length = 0;
        while (at + length < end && buffer[at + length] != 0) ++length;
        paths.push_back(wide::ToUtf8(buffer.data() + at, length));
        at += length + 1;
      }
      return true;
    }
    error = os::GetLastError();
    // A "more data" answer that does not ask for a bigger buffer would repeat forever, so it ends
    // the read as a failure.
    if (error != ERROR_MORE_DATA || needed <= buffer.size()) return false;
    buffer.assign(needed, 0);
  }
  // Reached only after three resizes all still failed; `error` then holds ERROR_MORE_DATA.
  return false;
}

// Reads one listed volume into `volume`; DisksKnown false when its disks are unknown.
void ReadVolume(const WCHAR* name, _VOLUME& volume, CommandLog& log) {
  volume.Name = wide::ToUtf8(name);
  DWORD error = 0;
  if (!ReadVolumePaths(name, volume.Paths, error))
    log.push_back({"Volume " + volume.Name + " : its paths were not read (" + ErrorText(error) +
                       ")",
                   LogColour::Red});
  // Letters first; the mount folders in a steady order.
  std::stable_sort(volume.Paths.begin(), volume.Paths.end(),
                   [](const std::string& a, const std::string& b) {
                     // A letter root sorts before any other path. Paths of the same kind sort by
                     // text, so each run lists a volume's paths in the same order.
                     return IsLetterRoot(a) != IsLetterRoot(b) ? IsLetterRoot(a) : a < b;
                   });
  // With no paths, the volume name itself is given to GetDriveTypeW.
  const wide::Text typed = wide::FromUtf8(volume.Paths.empty() ? volume.Name : volume.Paths[0]);
  volume.DriveType = static_cast<int32_t>(os::GetDriveTypeW(typed.data()));
  // An optical drive's volume lies on no disk of the machine's list.
  if (volume.DriveType == DRIVE_CDROM) {
    // An optical volume counts as known with an empty disk list, so it never matches a disk in
    // MatchVolumes.
    volume.DisksKnown = true;
    return;
  }
  volume.DisksKnown = ReadVolumeDisks(volume.Name, volume.Disks, error);
  if (!volume.DisksKnown)
    log.push_back({"Volume " + VolumeShownName(volume) +
                       " : its disks are unknown (IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, " +
                       ErrorText(error) + "); it may lie on any disk",
                   LogColour::Red});
}

// Volumes whose first path is a letter root come first. Next come volumes with any path, ordered
// by first path. Volumes with no path come last, ordered by name, and name also breaks ties.
bool ListedBefore(const _VOLUME& a, const _VOLUME& b) {
  const bool aLetter = !a.Paths.empty() && IsLetterRoot(a.Paths[0]);
  const bool bLetter = !b.Paths.empty() && IsLetterRoot(b.Paths[0]);
  if (aLetter != bLetter) return aLetter;
  if (a.Paths.empty() != b.Paths.empty()) return !a.Paths.empty();
  if (!a.Paths.empty() && a.Paths[0] != b.Paths[0]) return a.Paths[0] < b.Paths[0];
  return a.Name < b.Name;
}

}  // namespace

bool IsLetterRoot(const std::string& path) {
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

std::string VolumeShownName(const _VOLUME& volume) {
  return volume.Paths.empty() ? volume.Name : volume.Paths[0];
}

std::string VolumeInText(const std::string& pathOrName) {
  return IsLetterRoot(pathOrName) ? pathOrName.substr(0, 2) : pathOrName;
}

// Empties `disks` first, so a failure never leaves stale numbers behind.
bool ReadVolumeDisks(const std::string& volumeName, std::vector<uint32_t>& disks, DWORD& error) {
  disks.clear();
  // Without its trailing backslash the name opens the volume; with it, its root directory.
  std::string device = volumeName;
  if (!device.empty() && device.back() == '\\') device.pop_back();
  // Opened with no read or write access, since only the extents query is sent through the handle.
  HANDLE volume = os::CreateFileA(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) {
    error = os::GetLastError();
    return false;
  }
  // A buffer for one extent first; ERROR_MORE_DATA brings the count to ask for.
  std::vector<uint8_t> buffer;
  DWORD returned = 0;
  BOOL ok = QueryExtents(volume, buffer, 1, returned);
  // At most three larger buffers are tried. Each one is sized by the count that the previous
  // ERROR_MORE_DATA answer carried, and the count is read only when the reply covers it.
  for (int attempt = 0; !ok && attempt < 3; ++attempt) {
    error = os::GetLastError();
    DWORD count = 0;
    if (error != ERROR_MORE_DATA || returned < kExtentsHeader) break;
    std::memcpy(&count, buffer.data(), sizeof count);
    if (count == 0 || count > kMaxExtents) break;
    ok = QueryExtents(volume, buffer, count, returned);
  }
  // The last error is read before CloseHandle can change it.
  if (!ok) error = os::GetLastError();
  os::CloseHandle(volume);
  if (!ok) return false;
  if (!DisksOfAnswer(buffer, returned, disks)) {
    // An answer the call accepted but DisksOfAnswer rejects is reported as ERROR_INVALID_DATA.
    error = ERROR_INVALID_DATA;
    return false;
  }
  return true;
}

MachineVolumeList ReadMachineVolumes(CommandLog& log) {
  MachineVolumeList list;
  WCHAR name[MAX_PATH + 1] = {};
  HANDLE search = os::FindFirstVolumeW(name, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = os::GetLastError();
    // A search that finds no volume at all still counts as listed and complete, with an empty
    // list.
    list.listed = list.complete = error == ERROR_NO_MORE_FILES;
    if (!list.listed)
      log.push_back({"Volumes not listed : FindFirstVolumeW failed (" + ErrorText(error) + ")",
                     LogColour::Red});
    return list;
  }
  list.listed = true;
  bool allKnown = true;
  do {
    _VOLUME volume;
    ReadVolume(name, volume, log);
    // A single volume with unknown disks makes the whole list incomplete.
    allKnown = allKnown && volume.DisksKnown;
    list.volumes.push_back(std::move(volume));
  } while (os::FindNextVolumeW(search, name, MAX_PATH + 1));
  // Read right after FindNextVolumeW fails and before FindVolumeClose, so the error is the one
  // that ended the loop.
  const DWORD error = os::GetLastError();
  os::FindVolumeClose(search);
  const bool listedToEnd = error == ERROR_NO_MORE_FILES;
  if (!listedToEnd)
    log.push_back({"Volume list cut short : FindNextVolumeW failed (" + ErrorText(error) +
                       "); a volume not listed may lie on any disk",
                   LogColour::Red});
  // The list is complete only when the search reached its end and every volume's disks were read.
  list.complete = listedToEnd && allKnown;
  std::stable_sort(list.volumes.begin(), list.volumes.end(), ListedBefore);
  return list;
}
