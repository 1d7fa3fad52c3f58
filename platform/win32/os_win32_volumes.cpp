// The real volume and drive-letter calls: each seam function forwards to Windows.
#include "platform/os.h"

namespace os {

DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) {
  return ::GetLogicalDriveStringsA(bufferLength, buffer);
}
UINT GetDriveTypeA(LPCSTR rootPathName) { return ::GetDriveTypeA(rootPathName); }

}  // namespace os
