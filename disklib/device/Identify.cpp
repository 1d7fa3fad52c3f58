// IDENTIFY DEVICE: up to four attempts on an open handle, then the identify table.
#include <string>

#include "disklib/device/DiskDevice.h"

ResultCode DiskDevice::Identify(const std::string& path, CommandLog& log,
                                _COMMAND_ROUTE& route, _IDENTIFY& identify) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-Identify(CreateFile) Exception Error : ",
                  "DiscDevice-Identify(Identify) Exception Error : ",
                  [&](HANDLE handle) { return IdentifyAttempts(handle, log, route, identify); });
}

ResultCode DiskDevice::IdentifyAttempts(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                        _IDENTIFY& identify) {
  try {
    for (int attempt = 0;; ++attempt) {
      const ResultCode result = ATA(handle, log, route, 0xEC, 0, 0, 0, 0, 0, 0, 512, 0);
      if (attempt > 0) {
        if (result != Result::Pass) {
          const ErrorRow& row = ResultText(result);
          AddLog(log, std::string(row.message) + " - " + "Error Code = " + row.code,
                 LogColour::Red);
        }
        AddLog(log, "", LogColour::Yellow);
      }
      if (result == Result::Pass) return IdentifyTable(log, identify);
      if (attempt == 3) return result;
      AddLog(log, "Identify Retry Count : " + std::to_string(attempt + 1), LogColour::Yellow);
    }
  } catch (...) {
    return ReportException(log, "DiskDevice-Identify Exception Error : ");
  }
}
