// The three S.M.A.R.T. commands and GetSmartAttributeData.
#include <cstring>

#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"

namespace {

constexpr uint8_t kSmart = 0xB0;
constexpr const char* kRule =
    "=============================================================================";
constexpr const char* kHeader =
    "ID  Description                               Raw       Normalized  Threshold";
constexpr int kEntries = 30;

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
  return OnDevice(
      path, log, 10, Result::OpenDeviceFailed,
      "DiskDevice-GetSmartAttributeData(CreateFile) Error Code : ",
      "DiskDevice-GetSmartAttributeData(GetSmartAttributeData) Exception Error : ",
      [&](HANDLE handle) {
        log.clear();
        attributes.clear();
        ResultCode result = SmartEnableOperations(handle, log, route);
        if (result != Result::Pass) return result;
        result = SmartReadData(handle, log, route);
        if (result != Result::Pass) return result;
        log.clear();

        // The threshold read reuses the read buffer: keep the data page apart.
        uint8_t page[512];
        std::memcpy(page, ReadBuffer(), sizeof page);
        const SmartScaling scaling{hardwareCode, capacityClass, selector, decimalSeparator};
        for (int i = 0; i < kEntries; ++i) {
          const uint8_t* entry = page + 2 + 12 * i;
          if (entry[0] == 0) break;
          attributes.push_back(DecodeSmartEntry(entry, scaling));
        }

        result = SmartReadAttributeThresholds(handle, log, route);
        if (result != Result::Pass) {
          AddLog(log, kRule, LogColour::Yellow);
          AddLog(log, kHeader, LogColour::Yellow);
          AddLog(log, kRule, LogColour::Yellow);
          for (const auto& attribute : attributes)
            AddLog(log, SmartDumpLine(attribute), LogColour::White);
          return result;
        }
        log.clear();
        AddLog(log, kRule, LogColour::Yellow);
        AddLog(log, kHeader, LogColour::Yellow);
        AddLog(log, kRule, LogColour::Yellow);
        const uint8_t* thresholds = ReadBuffer();
        for (auto& attribute : attributes) {
          const uint8_t id = static_cast<uint8_t>(std::stoul(attribute.id, nullptr, 16));
          for (int i = 0; i < kEntries; ++i) {
            const uint8_t* entry = thresholds + 2 + 12 * i;
            if (entry[0] != id) continue;
            attribute.threshold = entry[1];
            attribute.thresholdText = " " + std::to_string(entry[1]);
            int32_t normalized = 0;
            attribute.normalized =
                ParseInt32(attribute.normalizedText, normalized) ? normalized : 0;
            if (attribute.normalized < attribute.threshold) attribute.status = 2;
            break;
          }
          AddLog(log, SmartDumpLine(attribute), LogColour::White);
        }
        AddLog(log, kRule, LogColour::Yellow);
        return Result::Pass;
      });
}
