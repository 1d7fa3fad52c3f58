// The machine's volume letters and the physical drive each lives on.
#include <cstdio>
#include <cstring>
#include <vector>

#include "disklib/discovery/DiskEnumerator.h"
#include "platform/os.h"

namespace {

const char kPhysicalDrive[] = "\\\\.\\PhysicalDrive";

// The device number of what `path` opens, or false.
bool DeviceNumberOf(const std::string& path, DWORD& number) {
  HANDLE handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  STORAGE_DEVICE_NUMBER answer{};
  DWORD returned = 0;
  const BOOL ok = os::DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0,
                                      &answer, sizeof answer, &returned, nullptr);
  os::CloseHandle(handle);
  if (!ok) return false;
  number = answer.DeviceNumber;
  return true;
}

std::string PhysicalDrivePath(DWORD number) {
  char path[64];
  std::snprintf(path, sizeof path, "%s%d", kPhysicalDrive, static_cast<int>(number));
  return path;
}

}  // namespace

bool DiskEnumerator::CollectVolumes() {
  const DWORD needed = os::GetLogicalDriveStringsA(0, nullptr);
  if (needed == 0) return false;
  std::vector<char> buffer(needed + 1, 0);
  if (os::GetLogicalDriveStringsA(needed, buffer.data()) == 0) return false;
  Volumes.clear();
  for (const char* root = buffer.data(); *root && root < buffer.data() + needed;
       root += std::strlen(root) + 1) {
    const UINT type = os::GetDriveTypeA(root);
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED && type != DRIVE_RAMDISK) continue;
    DWORD number = 0;
    if (!DeviceNumberOf(std::string("\\\\.\\") + std::string(root, 2), number)) continue;
    ScratchVolume.PhysicalDrivePath = PhysicalDrivePath(number);
    ScratchVolume.Root = root;
    ScratchVolume.DriveType = static_cast<int32_t>(type);
    Volumes.push_back(ScratchVolume);
  }
  return true;
}

bool DiskEnumerator::FindPhysicalDrive(const std::string& devicePath,
                                       std::string& physicalDrivePath) {
  physicalDrivePath.clear();
  DWORD number = 0;
  if (!DeviceNumberOf(devicePath, number)) return false;
  physicalDrivePath = PhysicalDrivePath(number);
  return true;
}
