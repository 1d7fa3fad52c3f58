// The real machine: registry, file, library and service calls forward to Windows.
#include "platform/os.h"

namespace os {

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
  return ::RegOpenKeyExA(key, subKey, options, desired, result);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition) {
  return ::RegCreateKeyExA(key, subKey, reserved, keyClass, options, desired, security, result,
                           disposition);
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

HMODULE LoadLibraryA(LPCSTR fileName) { return ::LoadLibraryA(fileName); }
BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(module); }

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess) {
  return ::OpenSCManagerA(machineName, databaseName, desiredAccess);
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess) {
  return ::OpenServiceA(manager, serviceName, desiredAccess);
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName,
                         DWORD desiredAccess, DWORD serviceType, DWORD startType,
                         DWORD errorControl, LPCSTR binaryPathName, LPCSTR loadOrderGroup,
                         LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR password) {
  return ::CreateServiceA(manager, serviceName, displayName, desiredAccess, serviceType,
                          startType, errorControl, binaryPathName, loadOrderGroup, tagId,
                          dependencies, serviceStartName, password);
}

BOOL StartServiceA(SC_HANDLE service, DWORD argumentCount, LPCSTR* arguments) {
  return ::StartServiceA(service, argumentCount, arguments);
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
  return ::ControlService(service, control, status);
}

BOOL DeleteService(SC_HANDLE service) { return ::DeleteService(service); }
BOOL CloseServiceHandle(SC_HANDLE handle) { return ::CloseServiceHandle(handle); }

}  // namespace os
