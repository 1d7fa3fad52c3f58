// Drive letters and drive types of the simulated machine.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

bool SameRoot(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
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
  if (!rootPathName) return DRIVE_NO_ROOT_DIR;
  for (const auto& volume : sim::Current().volumes)
    for (const std::string& path : volume.Paths())
      if (SameRoot(path, rootPathName)) return volume.driveType;
  return DRIVE_NO_ROOT_DIR;
}


}  // namespace os
