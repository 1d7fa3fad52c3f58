#include "history/AlertEventLog.h"

AlertEventLog::~AlertEventLog() {
  if (source_) os::DeregisterEventSource(source_);
}

bool AlertEventLog::Report(const DriveAlert& alert) {
  if (!source_) source_ = os::RegisterEventSourceA(nullptr, kEventSourceName);
  if (!source_) return false;
  LPCSTR strings[] = {alert.text.c_str()};
  return os::ReportEventA(source_, static_cast<WORD>(alert.severity), 0, alert.eventId, nullptr, 1,
                          0, strings, nullptr) != FALSE;
}
