// The seam to the operating system.
//
// Every call that touches the machine goes through namespace os, with the Win32 name and
// signature. platform/win32/ forwards each one to Windows; platform/sim/ answers it from
// the simulated machine. Add a function here only when the program needs it.
#pragma once

#include "platform/wintypes.h"

namespace os {

// Errors
DWORD GetLastError();
void SetLastError(DWORD error);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, void* arguments);
HLOCAL LocalFree(HLOCAL memory);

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
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// Operating-system version and system information

// Registry, services, libraries, files and processes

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
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HANDLE parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL SetupDiGetClassImageList(PSP_CLASSIMAGELIST_DATA data);
BOOL SetupDiDestroyClassImageList(PSP_CLASSIMAGELIST_DATA data);
BOOL SetupDiGetClassImageIndex(PSP_CLASSIMAGELIST_DATA data, const GUID* classGuid,
                               int* imageIndex);
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid);

}  // namespace os
