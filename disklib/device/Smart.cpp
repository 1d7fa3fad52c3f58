// The three S.M.A.R.T. commands and GetSmartAttributeData.
#include "disklib/device/DiskDevice.h"

namespace {

constexpr uint8_t kSmart = 0xB0;
constexpr const char* kRule =
    "=============================================================================";
constexpr const char* kHeader =
    "ID  Description                               Raw       Normalized  Threshold";

}  // namespace

ResultCode DiskDevice::SmartEnableOperations(HANDLE handle, CommandLog& log,
                                             _COMMAND_ROUTE& route) {
  try {
    return ATA(handle, log, route, kSmart, 0xD8, 0, 0, 0x4F, 0xC2, 0, 0, 0);
  } catch (...) {
    return ReportException(log, "DiskDevice-SmartEnableOperations Exception Error : ");
  }
}

ResultCode DiskDevice::SmartReadData(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route) {
  try {
    return ATA(handle, log, route, kSmart, 0xD0, 0, 0, 0x4F, 0xC2, 0, 512, 0);
  } catch (...) {
    return ReportException(log, "DiskDevice-SmartReadData Exception Error : ");
  }
}

ResultCode DiskDevice::SmartReadAttributeThresholds(HANDLE handle, CommandLog& log,
                                                    _COMMAND_ROUTE& route) {
  try {
    return ATA(handle, log, route, kSmart, 0xD1, 0, 0, 0x4F, 0xC2, 0, 512, 0);
  } catch (...) {
    return ReportException(log, "DiskDevice-SmartReadAttributeThresholds Exception Error : ");
  }
}

ResultCode DiskDevice::GetSmartAttributeData(const std::string& path, CommandLog& log,
                                             int32_t hardwareCode, int32_t capacityClass,
                                             int32_t selector,
                                             std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                             _COMMAND_ROUTE& route) {
  // Cleared before the open: a drive that does not open must not leave the caller with the
  // attributes of the drive read before it.
  attributes.clear();
  return OnDevice(
      path, log, 10, Result::OpenDeviceFailed,
      "DiskDevice-GetSmartAttributeData(CreateFile) Error Code : ",
      "DiskDevice-GetSmartAttributeData(GetSmartAttributeData) Exception Error : ",
      [&](HANDLE handle) {
        log.clear();
        ResultCode result = SmartEnableOperations(handle, log, route);
        if (result != Result::Pass) return result;
        result = SmartReadData(handle, log, route);
        if (result != Result::Pass) return result;
        log.clear();

        // Decoded before the threshold read reuses the read buffer.
        attributes = DecodeSmartPage(ReadBuffer(), {hardwareCode, capacityClass, selector,
                                                    decimalSeparator});
        const auto dump = [&] {
          AddLog(log, kRule, LogColour::Yellow);
          AddLog(log, kHeader, LogColour::Yellow);
          AddLog(log, kRule, LogColour::Yellow);
          for (const auto& attribute : attributes)
            AddLog(log, SmartDumpLine(attribute), LogColour::White);
        };

        result = SmartReadAttributeThresholds(handle, log, route);
        if (result != Result::Pass) {
          dump();  // without thresholds and without the closing rule
          return result;
        }
        log.clear();
        JoinSmartThresholds(attributes, ReadBuffer());
        dump();
        AddLog(log, kRule, LogColour::Yellow);
        return Result::Pass;
      });
}
