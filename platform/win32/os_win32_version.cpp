// The real machine: version, system information and restart calls forward to Windows.
#include "platform/os.h"

namespace os {

BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersionExA(versionInfo);
#pragma GCC diagnostic pop
}

BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA versionInfo, DWORD typeMask,
                        DWORDLONG conditionMask) {
  return ::VerifyVersionInfoA(versionInfo, typeMask, conditionMask);
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  return ::VerSetConditionMask(conditionMask, typeMask, condition);
}

int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return ::GetSystemDirectoryA(buffer, size); }
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return ::GetWindowsDirectoryA(buffer, size); }

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  return ::GetFileVersionInfoSizeA(fileName, handle);
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data) {
  return ::GetFileVersionInfoA(fileName, handle, size, data);
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  return ::VerQueryValueA(block, subBlock, buffer, length);
}

HANDLE GetCurrentProcess() { return ::GetCurrentProcess(); }

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token) {
  return ::OpenProcessToken(process, desiredAccess, token);
}

BOOL LookupPrivilegeValueA(LPCSTR systemName, LPCSTR name, PLUID luid) {
  return ::LookupPrivilegeValueA(systemName, name, luid);
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                           DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                           PDWORD returnLength) {
  return ::AdjustTokenPrivileges(token, disableAll, newState, bufferLength, previousState,
                                 returnLength);
}

BOOL ExitWindowsEx(UINT flags, DWORD reason) { return ::ExitWindowsEx(flags, reason); }

HMODULE GetModuleHandleA(LPCSTR moduleName) { return ::GetModuleHandleA(moduleName); }
FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  return ::GetProcAddress(module, procName);
}

}  // namespace os
