#include "app/AlertSetting.h"

#include "platform/os.h"

namespace alertsetting {

bool Read() {
  HKEY key = nullptr;
  if (os::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  DWORD type = 0, value = 1, size = sizeof value;
  const bool read = os::RegQueryValueExA(key, kValueName, nullptr, &type,
                                         reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS;
  os::RegCloseKey(key);
  return !(read && type == REG_DWORD && size == sizeof value && value == 0);
}

bool Write(bool on) {
  HKEY key = nullptr;
  if (os::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD value = on ? 1 : 0;
  const LSTATUS written = os::RegSetValueExA(key, kValueName, 0, REG_DWORD,
                                             reinterpret_cast<const BYTE*>(&value), sizeof value);
  os::RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

}  // namespace alertsetting
