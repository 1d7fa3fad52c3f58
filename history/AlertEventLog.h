// Writes drive alerts to the Windows Event Log, source "Kestrel", through the seam (the
// simulated machine keeps the entries).
#pragma once

#include "history/AlertMonitor.h"
#include "platform/os.h"

class AlertEventLog {
 public:
  AlertEventLog() = default;
  ~AlertEventLog();
  AlertEventLog(const AlertEventLog&) = delete;
  AlertEventLog& operator=(const AlertEventLog&) = delete;

  // False with the system's error (os::GetLastError) when the entry could not be written.
  bool Report(const DriveAlert& alert);

 private:
  HANDLE source_ = nullptr;
};

constexpr char kEventSourceName[] = "Kestrel";
