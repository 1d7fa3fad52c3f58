// The calls of the seam that have no Linux answer: the device tree, volumes, registry,
// services, processes, the Event Log and Windows' version. Each fails as Windows fails a
// call the system lacks, so the disk library reports it as a failure and goes on;
// kestrel-cli-linux's drive commands need none of them.
#include "platform/os.h"

namespace {

// Records ERROR_CALL_NOT_IMPLEMENTED as the last error and returns whatever failure value the
// caller passes, so each stub keeps the Win32 contract of a failing result plus a GetLastError
// code; T is the argument's type, converted to the stub's return type on return.
template <typename T>
T NotImplemented(T failure) {
  os::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return failure;
}

}  // namespace

namespace os {

// Zero is the failure value for the counts returned here: nothing is written and nothing reported.
DWORD GetLogicalDriveStringsA(DWORD, LPSTR) { return NotImplemented(0); }
// DRIVE_UNKNOWN is what a caller sees, with the last error set besides.
UINT GetDriveTypeA(LPCSTR) { return NotImplemented(DRIVE_UNKNOWN); }
// The volume search fails at the first call with INVALID_HANDLE_VALUE, so a caller that checks
// that value never passes a handle from here to FindNextVolumeW or FindVolumeClose.
HANDLE FindFirstVolumeW(LPWSTR, DWORD) { return NotImplemented(INVALID_HANDLE_VALUE); }
BOOL FindNextVolumeW(HANDLE, LPWSTR, DWORD) { return NotImplemented(FALSE); }
BOOL FindVolumeClose(HANDLE) { return NotImplemented(FALSE); }
BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR, LPWCH, DWORD, PDWORD) {
  return NotImplemented(FALSE);
}
BOOL GetVolumePathNameW(LPCWSTR, LPWSTR, DWORD) { return NotImplemented(FALSE); }
BOOL GetVolumeNameForVolumeMountPointW(LPCWSTR, LPWSTR, DWORD) { return NotImplemented(FALSE); }
UINT GetDriveTypeW(LPCWSTR) { return NotImplemented(DRIVE_UNKNOWN); }
DWORD QueryDosDeviceW(LPCWSTR, LPWSTR, DWORD) { return NotImplemented(0); }
BOOL GetDiskFreeSpaceExA(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) {
  return NotImplemented(FALSE);
}
// Version queries fail without filling their structure; VerSetConditionMask below still works,
// since it only builds a mask.
BOOL GetVersionExA(LPOSVERSIONINFOA) { return NotImplemented(FALSE); }
BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA, DWORD, DWORDLONG) { return NotImplemented(FALSE); }
int GetSystemMetrics(int) { return NotImplemented(0); }
UINT GetSystemDirectoryA(LPSTR, UINT) { return NotImplemented(0); }
UINT GetWindowsDirectoryA(LPSTR, UINT) { return NotImplemented(0); }
DWORD GetFileVersionInfoSizeA(LPCSTR, LPDWORD) { return NotImplemented(0); }
BOOL GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) { return NotImplemented(FALSE); }
BOOL VerQueryValueA(LPCVOID, LPCSTR, LPVOID*, PUINT) { return NotImplemented(FALSE); }
// Returns nullptr rather than a pseudo-handle and sets the last error, so the token calls that
// follow receive a null handle and fail on their own.
HANDLE GetCurrentProcess() { return NotImplemented(nullptr); }
BOOL OpenProcessToken(HANDLE, DWORD, PHANDLE) { return NotImplemented(FALSE); }
BOOL LookupPrivilegeValueA(LPCSTR, LPCSTR, PLUID) { return NotImplemented(FALSE); }
BOOL AdjustTokenPrivileges(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD) {
  return NotImplemented(FALSE);
}
BOOL ExitWindowsEx(UINT, DWORD) { return NotImplemented(FALSE); }
HMODULE GetModuleHandleA(LPCSTR) { return NotImplemented(nullptr); }
FARPROC GetProcAddress(HMODULE, LPCSTR) { return NotImplemented(nullptr); }
// The registry calls return their error as the LSTATUS result, as Win32 registry functions do, so
// NotImplemented is not used and the last error is left untouched.
LSTATUS RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS RegCloseKey(HKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
// File calls fail too; GetFileSize reports INVALID_FILE_SIZE and GetFileAttributesA
// INVALID_FILE_ATTRIBUTES, the sentinels a caller tests before reading the last error.
BOOL ReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) { return NotImplemented(FALSE); }
BOOL WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) { return NotImplemented(FALSE); }
DWORD GetFileSize(HANDLE, LPDWORD) { return NotImplemented(INVALID_FILE_SIZE); }
BOOL DeleteFileA(LPCSTR) { return NotImplemented(FALSE); }
DWORD GetFileAttributesA(LPCSTR) { return NotImplemented(INVALID_FILE_ATTRIBUTES); }
HMODULE LoadLibraryA(LPCSTR) { return NotImplemented(nullptr); }
BOOL FreeLibrary(HMODULE) { return NotImplemented(FALSE); }
// Each service-manager call returns a null handle, so the service calls below never receive a
// handle from here.
SC_HANDLE OpenSCManagerA(LPCSTR, LPCSTR, DWORD) { return NotImplemented(nullptr); }
SC_HANDLE OpenServiceA(SC_HANDLE, LPCSTR, DWORD) { return NotImplemented(nullptr); }
SC_HANDLE CreateServiceA(SC_HANDLE, LPCSTR, LPCSTR, DWORD, DWORD, DWORD, DWORD, LPCSTR, LPCSTR,
                         LPDWORD, LPCSTR, LPCSTR, LPCSTR) {
  return NotImplemented(nullptr);
}
BOOL StartServiceA(SC_HANDLE, DWORD, LPCSTR*) { return NotImplemented(FALSE); }
BOOL ControlService(SC_HANDLE, DWORD, LPSERVICE_STATUS) { return NotImplemented(FALSE); }
BOOL DeleteService(SC_HANDLE) { return NotImplemented(FALSE); }
BOOL CloseServiceHandle(SC_HANDLE) { return NotImplemented(FALSE); }
BOOL GetComputerNameA(LPSTR, LPDWORD) { return NotImplemented(FALSE); }
// Configuration-manager calls report failure through CONFIGRET alone: CR_FAILURE comes back, the
// last error is not set and no output argument is written.
CONFIGRET CM_Connect_MachineA(PCSTR, HMACHINE*) { return CR_FAILURE; }
CONFIGRET CM_Disconnect_Machine(HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Locate_DevNodeA(PDEVINST, LPSTR, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Locate_DevNode_ExA(PDEVINST, LPSTR, ULONG, HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Reenumerate_DevNode(DEVINST, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Get_Child(PDEVINST, DEVINST, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Get_Child_Ex(PDEVINST, DEVINST, ULONG, HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Get_Sibling(PDEVINST, DEVINST, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Get_Sibling_Ex(PDEVINST, DEVINST, ULONG, HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Get_Parent(PDEVINST, DEVINST, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Get_Device_ID_ExA(DEVINST, PSTR, ULONG, ULONG, HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Get_DevNode_Status_Ex(PULONG, PULONG, DEVINST, ULONG, HMACHINE) { return CR_FAILURE; }
CONFIGRET CM_Get_DevNode_Registry_PropertyA(DEVINST, ULONG, PULONG, PVOID, PULONG, ULONG) {
  return CR_FAILURE;
}
CONFIGRET CM_Get_DevNode_Registry_Property_ExA(DEVINST, ULONG, PULONG, PVOID, PULONG, ULONG,
                                               HMACHINE) {
  return CR_FAILURE;
}
CONFIGRET CM_Get_First_Log_Conf(LOG_CONF*, DEVINST, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Get_Next_Res_Des(RES_DES*, RES_DES, RESOURCEID, RESOURCEID*, ULONG) {
  return CR_FAILURE;
}
CONFIGRET CM_Get_Res_Des_Data(RES_DES, PVOID, ULONG, ULONG) { return CR_FAILURE; }
CONFIGRET CM_Free_Log_Conf_Handle(LOG_CONF) { return CR_FAILURE; }
CONFIGRET CM_Free_Res_Des_Handle(RES_DES) { return CR_FAILURE; }
CONFIGRET CM_Get_DevNode_PropertyW(DEVINST, const DEVPROPKEY*, DEVPROPTYPE*, PBYTE, PULONG, ULONG) {
  return CR_FAILURE;
}
// The failure sentinel for a device set is INVALID_HANDLE_VALUE, not null.
HDEVINFO SetupDiGetClassDevsA(const GUID*, PCSTR, HANDLE, DWORD) {
  return NotImplemented(INVALID_HANDLE_VALUE);
}
BOOL SetupDiEnumDeviceInfo(HDEVINFO, DWORD, PSP_DEVINFO_DATA) { return NotImplemented(FALSE); }
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO) { return NotImplemented(FALSE); }
BOOL SetupDiGetClassImageList(PSP_CLASSIMAGELIST_DATA) { return NotImplemented(FALSE); }
BOOL SetupDiDestroyClassImageList(PSP_CLASSIMAGELIST_DATA) { return NotImplemented(FALSE); }
BOOL SetupDiGetClassImageIndex(PSP_CLASSIMAGELIST_DATA, const GUID*, int*) {
  return NotImplemented(FALSE);
}
// Every string is reported as not a UUID and the output is left unwritten, so parsing never
// succeeds.
RPC_STATUS UuidFromStringA(RPC_CSTR, UUID*) { return RPC_S_INVALID_STRING_UUID; }
// Only the USB stack's names are converted, and there is none here.
int WideCharToMultiByte(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  return NotImplemented(0);
}

// The event source is never registered; ReportEventA and DeregisterEventSource then fail whatever
// handle they get.
HANDLE RegisterEventSourceA(LPCSTR, LPCSTR) { return NotImplemented(nullptr); }
BOOL ReportEventA(HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCSTR*, LPVOID) {
  return NotImplemented(FALSE);
}
BOOL DeregisterEventSource(HANDLE) { return NotImplemented(FALSE); }

// A pure computation on Windows too: the condition of each type bit in its three bits.
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  // Only the lowest set bit of typeMask is used, placing condition, cut to its low three bits, at
  // bit*3; typeMask 0x2 with condition 3 ORs in 3 << 3, that is 0x18, and a typeMask with none of
  // its low eight bits set returns the mask unchanged.
  for (int bit = 0; bit < 8; ++bit)
    if (typeMask & (1u << bit)) return conditionMask | (ULONGLONG{condition} & 7) << (bit * 3);
  return conditionMask;
}

}  // namespace os
