// The Windows Event Log, forwarded.
#include "platform/os.h"

namespace os {

HANDLE RegisterEventSourceA(LPCSTR serverName, LPCSTR sourceName) {
  return ::RegisterEventSourceA(serverName, sourceName);
}

BOOL ReportEventA(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID userSid,
                  WORD stringCount, DWORD dataSize, LPCSTR* strings, LPVOID data) {
  return ::ReportEventA(eventLog, type, category, eventId, userSid, stringCount, dataSize, strings,
                        data);
}

BOOL DeregisterEventSource(HANDLE eventLog) { return ::DeregisterEventSource(eventLog); }

}  // namespace os
