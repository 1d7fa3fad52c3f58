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
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes);

// Operating-system version and system information

// Registry, services, libraries, files and processes

// Configuration manager and SetupAPI

}  // namespace os
