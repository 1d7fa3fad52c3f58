// The seam to the operating system.
//
// Every call that touches the machine goes through namespace os, with the Win32 name and
// signature. platform/win32/ forwards each one to Windows; platform/sim/ answers it from
// the simulated machine. Add a function here only when the program needs it.
#pragma once

#include <string>

#include "platform/wintypes.h"

#ifdef _WIN32
#include <shellapi.h>
#endif

namespace os {

// Errors
DWORD GetLastError();
void SetLastError(DWORD error);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, void* arguments);
HLOCAL LocalFree(HLOCAL memory);

// Text
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength, LPSTR multi,
                        int multiLength, LPCCH defaultChar, LPBOOL usedDefaultChar);

// Files and devices
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPOVERLAPPED overlapped);

// Performance counter
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Each area of the program adds its functions in a section of its own below, forwarded in
// platform/win32/os_win32_<area>.cpp and simulated in platform/sim/.

// Volumes, drive letters and free space
DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer);
UINT GetDriveTypeA(LPCSTR rootPathName);
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes);
// Every volume of the machine by its name ("\\?\Volume{GUID}\"), letter or not: its paths
// (drive letter and mount folders), the volume a path lies on, and its NT device name.
HANDLE FindFirstVolumeW(LPWSTR volumeName, DWORD bufferLength);
BOOL FindNextVolumeW(HANDLE findVolume, LPWSTR volumeName, DWORD bufferLength);
BOOL FindVolumeClose(HANDLE findVolume);
BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR volumeName, LPWCH volumePathNames,
                                      DWORD bufferLength, PDWORD returnLength);
BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePathName, DWORD bufferLength);
BOOL GetVolumeNameForVolumeMountPointW(LPCWSTR volumeMountPoint, LPWSTR volumeName,
                                       DWORD bufferLength);
UINT GetDriveTypeW(LPCWSTR rootPathName);
DWORD QueryDosDeviceW(LPCWSTR deviceName, LPWSTR targetPath, DWORD max);

// Operating-system version and system information
BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo);
BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA versionInfo, DWORD typeMask,
                        DWORDLONG conditionMask);
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);
int GetSystemMetrics(int index);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);
HANDLE GetCurrentProcess();
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);
BOOL LookupPrivilegeValueA(LPCSTR systemName, LPCSTR name, PLUID luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                           DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                           PDWORD returnLength);
BOOL ExitWindowsEx(UINT flags, DWORD reason);
// Entry points that not every Windows has are looked up by name at the time of use
// (GetNativeSystemInfo, GetProductInfo, IsWow64Process, the Wow64 redirection switch).
HMODULE GetModuleHandleA(LPCSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Registry, services, libraries, files and processes
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL DeleteFileA(LPCSTR fileName);
DWORD GetFileAttributesA(LPCSTR fileName);
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess);
SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess);
SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName,
                         DWORD desiredAccess, DWORD serviceType, DWORD startType,
                         DWORD errorControl, LPCSTR binaryPathName, LPCSTR loadOrderGroup,
                         LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR password);
BOOL StartServiceA(SC_HANDLE service, DWORD argumentCount, LPCSTR* arguments);
BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
BOOL DeleteService(SC_HANDLE service);
BOOL CloseServiceHandle(SC_HANDLE handle);

// Configuration manager and SetupAPI
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
CONFIGRET CM_Connect_MachineA(PCSTR machineName, HMACHINE* machine);
CONFIGRET CM_Disconnect_Machine(HMACHINE machine);
CONFIGRET CM_Locate_DevNodeA(PDEVINST devInst, LPSTR deviceId, ULONG flags);
CONFIGRET CM_Locate_DevNode_ExA(PDEVINST devInst, LPSTR deviceId, ULONG flags, HMACHINE machine);
CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Child(PDEVINST child, DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Child_Ex(PDEVINST child, DEVINST devInst, ULONG flags, HMACHINE machine);
CONFIGRET CM_Get_Sibling(PDEVINST sibling, DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Sibling_Ex(PDEVINST sibling, DEVINST devInst, ULONG flags, HMACHINE machine);
CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Device_ID_ExA(DEVINST devInst, PSTR buffer, ULONG length, ULONG flags,
                               HMACHINE machine);
CONFIGRET CM_Get_DevNode_Status_Ex(PULONG status, PULONG problem, DEVINST devInst, ULONG flags,
                                   HMACHINE machine);
CONFIGRET CM_Get_DevNode_Registry_PropertyA(DEVINST devInst, ULONG property, PULONG regDataType,
                                            PVOID buffer, PULONG length, ULONG flags);
CONFIGRET CM_Get_DevNode_Registry_Property_ExA(DEVINST devInst, ULONG property,
                                               PULONG regDataType, PVOID buffer, PULONG length,
                                               ULONG flags, HMACHINE machine);
CONFIGRET CM_Get_First_Log_Conf(LOG_CONF* logConf, DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Next_Res_Des(RES_DES* resDes, RES_DES current, RESOURCEID forResource,
                              RESOURCEID* resourceId, ULONG flags);
CONFIGRET CM_Get_Res_Des_Data(RES_DES resDes, PVOID buffer, ULONG length, ULONG flags);
CONFIGRET CM_Free_Log_Conf_Handle(LOG_CONF logConf);
CONFIGRET CM_Free_Res_Des_Handle(RES_DES resDes);
// Windows Vista and later; where the entry point is missing (Windows XP) the answer is
// CR_CALL_NOT_IMPLEMENTED.
CONFIGRET CM_Get_DevNode_PropertyW(DEVINST devInst, const DEVPROPKEY* key, DEVPROPTYPE* type,
                                   PBYTE buffer, PULONG size, ULONG flags);
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HANDLE parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL SetupDiGetClassImageList(PSP_CLASSIMAGELIST_DATA data);
BOOL SetupDiDestroyClassImageList(PSP_CLASSIMAGELIST_DATA data);
BOOL SetupDiGetClassImageIndex(PSP_CLASSIMAGELIST_DATA data, const GUID* classGuid,
                               int* imageIndex);
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid);

// What the window asks of the machine: the user's language, registry values it writes
// (autorun, the delete-notification setting) and the programs it starts.
LANGID GetUserDefaultLangID();
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// Opens the key, making it (and the keys above it) when missing.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition);
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes,
                DWORD size);
// The shell's verbs on a file or folder (the firmware download, its folder and its tool).
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT showCommand);
// The Authenticode check of a file (WinVerifyTrust): ERROR_SUCCESS when the signature is
// valid and trusted, with the signer's subject name; the trust error otherwise.
LONG VerifyFileSignature(LPCSTR file, std::string& signerSubject);

// The Windows Event Log (the drive alerts; the installer registers the source "Kestrel").
HANDLE RegisterEventSourceA(LPCSTR serverName, LPCSTR sourceName);
BOOL ReportEventA(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID userSid,
                  WORD stringCount, DWORD dataSize, LPCSTR* strings, LPVOID data);
BOOL DeregisterEventSource(HANDLE eventLog);

#ifdef _WIN32
// The notification area (the tray icon and its balloons). Windows builds only: the native
// build has no shell. The simulated machine keeps each balloon asked for and hands the call
// on to the shell it runs under, so Wine shows it too.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#endif

}  // namespace os
