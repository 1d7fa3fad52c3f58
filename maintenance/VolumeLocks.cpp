#include "maintenance/VolumeLocks.h"

#include "disklib/discovery/MachineVolumes.h"
#include "platform/os.h"

namespace {

bool Control(HANDLE volume, DWORD code) {
  DWORD returned = 0;
  return os::DeviceIoControl(volume, code, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
}

}  // namespace

bool VolumeLocks::LockAll(const std::vector<_VOLUME>& volumes, CommandLog& log,
                          std::string& refused) {
  Release();
  for (const _VOLUME& volume : volumes) {
    const std::string shown = VolumeInText(VolumeShownName(volume));
    // Without its trailing backslash the name opens the volume; with it, its root directory.
    std::string device = volume.Name;
    if (!device.empty() && device.back() == '\\') device.pop_back();
    HANDLE handle = device.empty()
                        ? INVALID_HANDLE_VALUE
                        : os::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    bool locked = false;
    if (handle != INVALID_HANDLE_VALUE) {
      handles_.push_back(handle);  // closed by Release, which also ends the lock
      locked = Control(handle, FSCTL_LOCK_VOLUME) && Control(handle, FSCTL_DISMOUNT_VOLUME);
    }
    if (!locked) {
      const DWORD error = device.empty() ? ERROR_INVALID_NAME : os::GetLastError();
      log.push_back({"Lock Volume Failed : " + shown + " (error " + std::to_string(error) + ")",
                     LogColour::Red});
      refused = VolumeShownName(volume);
      Release();
      return false;
    }
    log.push_back({"Volume " + shown + " locked and dismounted", LogColour::White});
  }
  return true;
}

void VolumeLocks::Release() {
  for (HANDLE volume : handles_) os::CloseHandle(volume);
  handles_.clear();
}
