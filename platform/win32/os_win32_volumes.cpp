// The real volume and drive-letter calls: each seam function forwards to Windows.
#include "platform/os.h"

namespace os {

DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) {
  return ::GetLogicalDriveStringsA(bufferLength, buffer);
}
UINT GetDriveTypeA(LPCSTR rootPathName) { return ::GetDriveTypeA(rootPathName); }

HANDLE FindFirstVolumeW(LPWSTR volumeName, DWORD bufferLength) {
  return ::FindFirstVolumeW(volumeName, bufferLength);
}
BOOL FindNextVolumeW(HANDLE findVolume, LPWSTR volumeName, DWORD bufferLength) {
  return ::FindNextVolumeW(findVolume, volumeName, bufferLength);
}
BOOL FindVolumeClose(HANDLE findVolume) { return ::FindVolumeClose(findVolume); }
BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR volumeName, LPWCH volumePathNames,
                                      DWORD bufferLength, PDWORD returnLength) {
  return ::GetVolumePathNamesForVolumeNameW(volumeName, volumePathNames, bufferLength,
                                            returnLength);
}
BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePathName, DWORD bufferLength) {
  return ::GetVolumePathNameW(fileName, volumePathName, bufferLength);
}
BOOL GetVolumeNameForVolumeMountPointW(LPCWSTR volumeMountPoint, LPWSTR volumeName,
                                       DWORD bufferLength) {
  return ::GetVolumeNameForVolumeMountPointW(volumeMountPoint, volumeName, bufferLength);
}
UINT GetDriveTypeW(LPCWSTR rootPathName) { return ::GetDriveTypeW(rootPathName); }
DWORD QueryDosDeviceW(LPCWSTR deviceName, LPWSTR targetPath, DWORD max) {
  return ::QueryDosDeviceW(deviceName, targetPath, max);
}

}  // namespace os
