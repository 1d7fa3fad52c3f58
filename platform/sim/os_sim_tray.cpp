// The notification area of the simulated Windows: every balloon the program asks for is kept
// in the machine's system state (and journaled) for tests to read, as the Event Log's entries
// are; the call then goes on to the shell the program runs under (Wine's), which shows it.
#ifdef _WIN32
#include <cwchar>

#include "platform/WideText.h"
#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  if (data && (data->uFlags & NIF_INFO) && data->szInfo[0] != L'\0') {
    std::lock_guard<std::recursive_mutex> guard(sim::Lock());
    sim::BalloonEntry balloon{
        wide::ToUtf8(data->szInfoTitle, std::wcslen(data->szInfoTitle)),
        wide::ToUtf8(data->szInfo, std::wcslen(data->szInfo)), data->dwInfoFlags & NIIF_ICON_MASK};
    sim::Machine& machine = sim::Current();
    machine.Log("tray", "balloon: " + balloon.title + ": " + balloon.text);
    machine.system.balloons.push_back(std::move(balloon));
  }
  return ::Shell_NotifyIconW(message, data);
}

}  // namespace os
#endif
