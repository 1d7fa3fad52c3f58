#include "maintenance/VolumeLocks.h"

#include "platform/os.h"

bool VolumeLocks::LockAll(const std::vector<std::string>& roots, std::string& refused) {
  Release();
  for (const std::string& root : roots) {
    if (root.size() < 2) continue;
    const std::string path = "\\\\.\\" + root.substr(0, 2);
    HANDLE volume = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
    if (volume == INVALID_HANDLE_VALUE) {
      refused = root;
      Release();
      return false;
    }
    handles_.push_back(volume);
    DWORD returned = 0;
    if (!os::DeviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned,
                             nullptr) ||
        !os::DeviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned,
                             nullptr)) {
      refused = root;
      Release();
      return false;
    }
  }
  return true;
}

void VolumeLocks::Release() {
  for (HANDLE volume : handles_) os::CloseHandle(volume);
  handles_.clear();
}
