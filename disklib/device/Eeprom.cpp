// The maker's EEPROM page: opened with 0xE4/0xFE and the key, read with 0xE4/page.
#include <cstdio>

#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/system/HiTimer.h"

namespace {

constexpr uint8_t kEepromCommand = 0xE4;
constexpr uint8_t kOpenEeprom = 0xFE;
constexpr int kTries = 4;

// A 32-byte text field; blanks, zeros and erased bytes (0xFF) all end the text.
std::string EepromText(const uint8_t* field) {
  uint8_t copy[32];
  for (int i = 0; i < 32; ++i) copy[i] = (field[i] == 0xFF || field[i] == 0x20) ? 0 : field[i];
  return TrimBlanks(FieldText(copy, sizeof copy));
}

}  // namespace

ResultCode DiskDevice::ReadEEPROM(const std::string& path, CommandLog& log,
                                  _COMMAND_ROUTE& route, uint8_t page, uint16_t count) {
  return OnDevice(path, log, 10, Result::OpenDeviceFailed,
                  "DiskDevice-ReadEEPROM(CreateFile) Error Code : ",
                  "DiskDevice-ReadEEPROM(ReadEEPROM) Exception Error : ", [&](HANDLE handle) {
                    ResultCode family;
                    try {
                      family = GetHardwareModelCore(handle, log, route);
                    } catch (...) {
                      return ReportException(
                          log, "DiskDevice-ReadEEPROM(GetHardwareModel) Exception Error : ");
                    }
                    HiTimer timer;
                    timer.WaitMilliseconds(200);
                    if (family != 2 && family != 3) return Result::HardwareModelFailed;
                    try {
                      return ReadEepromTries(handle, log, route, page, count);
                    } catch (...) {
                      return ReportException(log, "DiskDevice-ReadEEPROM Exception Error : ");
                    }
                  });
}

ResultCode DiskDevice::ReadEepromTries(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                       uint8_t page, uint16_t count) {
  // The log is cleared once: the retry lines of earlier tries stay visible.
  log.clear();
  for (int failed = 0;;) {
    ResultCode result = ATA(handle, log, route, kEepromCommand, kOpenEeprom, 0, kEepromKey[0],
                            kEepromKey[1], kEepromKey[2], 0, 512, 0);
    if (result == Result::Pass) {
      HiTimer timer;
      timer.WaitMilliseconds(10);
      log.clear();
      result = ATA(handle, log, route, kEepromCommand, page, count, kEepromKey[0], kEepromKey[1],
                   kEepromKey[2], 0, 512, 0);
      if (result == Result::Pass) {
        log.clear();
        return Result::Pass;
      }
    }
    if (++failed == kTries) return result;
    AddLog(log, "Switch To NTPort Driver ...", LogColour::White);
    AddLog(log, "Retry Count :" + std::to_string(failed), LogColour::White);
  }
}

ResultCode DiskDevice::DecodeEEPROM(int32_t hardwareCode, const uint8_t* page, CommandLog& log,
                                    std::string& worldWideName, std::string& serialNumber,
                                    std::string& pcbaNumber) {
  try {
    worldWideName.clear();
    serialNumber.clear();
    pcbaNumber.clear();
    if (hardwareCode != 22 && hardwareCode != 23 && hardwareCode != 31) return Result::Pass;
    bool blank = true;
    for (int i = 184; i < 256; ++i) blank = blank && page[i] == 0xFF;
    if (blank) {
      // An erased EEPROM: its 0xFF bytes are no world wide name.
      AddLog(log, "EEPROM page is blank", LogColour::Red);
      return Result::ExecutionFail;
    }
    char hex[3];
    for (int i = 184; i < 192; ++i) {
      std::snprintf(hex, sizeof hex, "%02X", page[i]);
      worldWideName += hex;
    }
    serialNumber = EepromText(page + 192);
    pcbaNumber = EepromText(page + 224);
    return Result::Pass;
  } catch (...) {
    return Result::ExecutionFail;
  }
}
