// The Event Log of the simulated Windows: entries are kept in the machine's system state
// (and journaled) for tests to read, through handles from RegisterEventSource.
#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

const char kSourceTag[] = "eventsource:";

// The source name behind a handle, or empty for a handle that is not one.
std::string SourceOf(HANDLE handle) {
  const auto& handles = sim::Current().system.handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end() || it->second.rfind(kSourceTag, 0) != 0) return "";
  return it->second.substr(sizeof(kSourceTag) - 1);
}

}  // namespace

HANDLE RegisterEventSourceA(LPCSTR serverName, LPCSTR sourceName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!sourceName || !*sourceName || (serverName && *serverName)) {
    sim::SetError(ERROR_INVALID_PARAMETER);  // no other computer's log in the simulation
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(
      sim::Current().system.NewHandle(kSourceTag + std::string(sourceName)));
}

BOOL ReportEventA(HANDLE eventLog, WORD type, WORD, DWORD eventId, PSID, WORD stringCount, DWORD,
                  LPCSTR* strings, LPVOID) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string source = SourceOf(eventLog);
  if (source.empty()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (stringCount > 0 && !strings) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sim::EventLogEntry entry{source, type, eventId, {}};
  for (WORD i = 0; i < stringCount; ++i) entry.strings.push_back(strings[i] ? strings[i] : "");
  sim::Machine& machine = sim::Current();
  machine.Log("event log " + source, "event " + std::to_string(eventId) +
                                         (entry.strings.empty() ? "" : ": " + entry.strings[0]));
  machine.system.eventLog.push_back(std::move(entry));
  return TRUE;
}

BOOL DeregisterEventSource(HANDLE eventLog) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (SourceOf(eventLog).empty()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sim::Current().system.handles.erase(reinterpret_cast<uintptr_t>(eventLog));
  return TRUE;
}

}  // namespace os
