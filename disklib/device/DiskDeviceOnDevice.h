// The open-run-close frame shared by every path operation of DiskDevice.
#pragma once

#include "platform/os.h"

template <typename Core>
ResultCode DiskDevice::OnDevice(const std::string& path, CommandLog& log, double waitSeconds,
                                ResultCode failureCode, const std::string& openPrefix,
                                const std::string& corePrefix, Core core) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  try {
    ResultCode opened = OpenDevice(path, log, waitSeconds, failureCode, handle);
    if (opened != Result::Pass) return opened;
  } catch (...) {
    ResultCode result = ReportException(log, openPrefix);
    AddLog(log, "Device Path : " + path, LogColour::Red);
    return result;
  }
  ResultCode result;
  try {
    log.clear();
    result = core(handle);
  } catch (...) {
    result = ReportException(log, corePrefix);
  }
  os::CloseHandle(handle);
  return result;
}
