#include "maintenance/VolumeLocks.h"

#include "platform/os.h"

namespace {

bool Control(HANDLE volume, DWORD code) {
  DWORD returned = 0;
  return os::DeviceIoControl(volume, code, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
}

}  // namespace

bool VolumeLocks::LockAll(const std::vector<std::string>& roots, CommandLog& log,
                          std::string& refused) {
  Release();
  for (const std::string& root : roots) {
    if (root.size() < 2) continue;
    const std::string letter = root.substr(0, 2);
    const std::string path = "\\\\.\\" + letter;
    HANDLE volume = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
    bool locked = false;
    if (volume != INVALID_HANDLE_VALUE) {
      handles_.push_back(volume);  // closed by Release, which also ends the lock
      locked = Control(volume, FSCTL_LOCK_VOLUME) && Control(volume, FSCTL_DISMOUNT_VOLUME);
    }
    if (!locked) {
      const DWORD error = os::GetLastError();
      log.push_back({"Lock Volume Failed : " + letter + " (error " + std::to_string(error) + ")",
                     LogColour::Red});
      refused = root;
      Release();
      return false;
    }
    log.push_back({"Volume " + letter + " locked and dismounted", LogColour::White});
  }
  return true;
}

void VolumeLocks::Release() {
  for (HANDLE volume : handles_) os::CloseHandle(volume);
  handles_.clear();
}
