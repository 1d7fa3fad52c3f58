// The real machine: registry and file calls forward to Windows.
#include "platform/os.h"

namespace os {

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
  return ::RegOpenKeyExA(key, subKey, options, desired, result);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD dataSize) {
  return ::RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
}

LSTATUS RegCloseKey(HKEY key) { return ::RegCloseKey(key); }

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  return ::ReadFile(file, buffer, toRead, read, overlapped);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped) {
  return ::WriteFile(file, buffer, toWrite, written, overlapped);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) { return ::GetFileSize(file, sizeHigh); }
BOOL DeleteFileA(LPCSTR fileName) { return ::DeleteFileA(fileName); }
DWORD GetFileAttributesA(LPCSTR fileName) { return ::GetFileAttributesA(fileName); }

}  // namespace os
