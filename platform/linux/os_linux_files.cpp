// CreateFileA and CloseHandle of the Linux seam: drives open as their block devices.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/linux/BlockProperties.h"
#include "platform/linux/OpenDisk.h"
#include "platform/linux/WindowsErrors.h"
#include "platform/os.h"

namespace linuxio {

namespace {

std::mutex handlesLock;
std::set<OpenDisk*>& LiveHandles() {
  static std::set<OpenDisk*> handles;
  return handles;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// A name of digits alone after `prefix`, its number in `number`.
bool NumberAfter(const std::string& text, size_t prefix, unsigned long& number) {
  if (text.size() <= prefix || text.size() > prefix + 9) return false;
  if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix), text.end(), ::isdigit))
    return false;
  number = std::stoul(text.substr(prefix));
  return true;
}

// An NVMe namespace's block device, nvme<controller>n<namespace>: its two numbers. Partitions
// (nvme0n1p1) and the paths behind a multipath namespace (nvme0c0n1) are no disks.
bool NvmeNamespace(const std::string& name, unsigned long& controller, unsigned long& space) {
  if (name.compare(0, 4, "nvme") != 0) return false;
  const size_t n = name.find('n', 4);
  return n != std::string::npos && NumberAfter(name.substr(0, n), 4, controller) &&
         NumberAfter(name, n + 1, space);
}

// The disks PhysicalDriveN counts: sd disks as the kernel names them in order (shorter names
// first: sdz before sdaa), then NVMe namespaces by controller and namespace number.
std::vector<std::string> Disks() {
  std::vector<std::string> scsi;
  std::vector<std::pair<std::pair<unsigned long, unsigned long>, std::string>> nvme;
  if (DIR* dir = opendir("/sys/block")) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      unsigned long controller = 0, space = 0;
      if (name.size() > 2 && name.compare(0, 2, "sd") == 0)
        scsi.push_back(name);
      else if (NvmeNamespace(name, controller, space))
        nvme.push_back({{controller, space}, name});
    }
    closedir(dir);
  }
  std::sort(scsi.begin(), scsi.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::sort(nvme.begin(), nvme.end());
  for (const auto& disk : nvme) scsi.push_back(disk.second);
  return scsi;
}

// The sysfs directory of the whole disk the device file belongs to, or of the NVMe
// controller whose character device (/dev/nvme0) it is.
std::string SysfsDeviceOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return "";
  const std::string numbers =
      std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
  if (S_ISCHR(info.st_mode)) {
    const std::string controller = "/sys/dev/char/" + numbers;
    return BusTypeOf(controller) == BusTypeNvme ? controller : "";
  }
  if (!S_ISBLK(info.st_mode)) return "";
  std::string dir = "/sys/dev/block/" + numbers;
  if (!ReadSysfsLine(dir + "/partition").empty()) dir += "/..";
  return dir;
}

}  // namespace

OpenDisk* DiskOf(HANDLE handle) {
  std::lock_guard<std::mutex> guard(handlesLock);
  auto* disk = static_cast<OpenDisk*>(handle);
  return LiveHandles().count(disk) ? disk : nullptr;
}

std::string DeviceFileFor(const std::string& path) {
  if (path.compare(0, 5, "/dev/") == 0) return path;
  const std::string prefix = "\\\\.\\PhysicalDrive";
  if (!StartsWithNoCase(path, prefix) || path.size() == prefix.size()) return "";
  const std::string digits = path.substr(prefix.size());
  if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return "";
  const size_t index = std::stoul(digits);
  const std::vector<std::string> disks = Disks();
  return index < disks.size() ? "/dev/" + disks[index] : "";
}

}  // namespace linuxio

namespace os {

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
  const std::string file = fileName ? linuxio::DeviceFileFor(fileName) : "";
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);  // devices are opened, never created
    return INVALID_HANDLE_VALUE;
  }
  const int mode = (desiredAccess & GENERIC_WRITE) ? O_RDWR : O_RDONLY;
  const int fd = open(file.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(linuxio::WindowsError(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* disk = new linuxio::OpenDisk;
  disk->fd = fd;
  disk->sysfsDevice = linuxio::SysfsDeviceOf(fd);
  std::lock_guard<std::mutex> guard(linuxio::handlesLock);
  linuxio::LiveHandles().insert(disk);
  return disk;
}

BOOL CloseHandle(HANDLE handle) {
  linuxio::OpenDisk* disk = linuxio::DiskOf(handle);
  if (!disk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(linuxio::handlesLock);
    linuxio::LiveHandles().erase(disk);
  }
  close(disk->fd);
  delete disk;
  return TRUE;
}

}  // namespace os
