// SecureErase: identify, refuse another drive than the one named and a frozen drive, check
// S.M.A.R.T. answers, set a temporary user password, ERASE PREPARE, ERASE UNIT. A sequence
// that fails after the password was set removes the password again, so the drive does not
// lock at its next power cycle; a drive that locked all the same (power lost during the
// erase) is unlocked with UnlockInterruptedErase.
#include <algorithm>

#include "disklib/device/DiskDevice.h"

namespace {

uint16_t Word(const uint8_t* data, int n) { return data[2 * n] | data[2 * n + 1] << 8; }

// Identify words 89 and 90: the drive's own erase-time estimate, in units of 2 minutes.
int EraseEstimateSeconds(uint16_t word) {
  if (word & 0x8000) return (word & 0x7FFF) * 120;  // extended format
  const int units = word & 0xFF;
  if (units == 255) return 508 * 60;  // "more than 508 minutes"
  return units * 120;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ResultCode DiskDevice::SecureErase(const std::string& path, CommandLog& log,
                                   _COMMAND_ROUTE& route) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-SecureErase(CreateFile) Exception Error : ",
                  "DiscDevice-SecureErase(SecureErase) Exception Error : ",
                  [&](HANDLE handle) { return SecureEraseSequence(handle, nullptr, log, route); });
}

ResultCode DiskDevice::SecureErase(const std::string& path, const std::string& serialNumber,
                                   CommandLog& log, _COMMAND_ROUTE& route) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-SecureErase(CreateFile) Exception Error : ",
                  "DiscDevice-SecureErase(SecureErase) Exception Error : ",
                  [&](HANDLE handle) {
                    return SecureEraseSequence(handle, &serialNumber, log, route);
                  });
}

bool DiskDevice::IsExpectedDrive(const std::string* serialNumber, CommandLog& log) {
  if (!serialNumber || Trimmed(ownIdentify.serialNumber) == Trimmed(*serialNumber)) return true;
  AddLog(log,
         "Drive serial number " + Trimmed(ownIdentify.serialNumber) + " is not the expected " +
             Trimmed(*serialNumber) + " : nothing sent",
         LogColour::Red);
  return false;
}

ResultCode DiskDevice::SecureEraseSequence(HANDLE handle, const std::string* serialNumber,
                                           CommandLog& log, _COMMAND_ROUTE& route) {
  const std::string& password = secureEraseSettings.temporaryPassword;
  ResultCode result = IdentifyAttempts(handle, log, route, ownIdentify);
  if (result != Result::Pass) return result;
  if (!IsExpectedDrive(serialNumber, log)) return Result::SerialNumberMismatch;
  const int estimate = EraseEstimateSeconds(Word(IdentifyData(), 89));
  if (ownIdentify.frozen) {
    AddLog(log, "Drive is in the Forzen mode !", LogColour::Red);
    return Result::ExecutionFail;
  }
  result = SmartReadData(handle, log, route);
  if (result != Result::Pass) return result;

  result = SecuritySetPassword(handle, log, route, 0, password, "", 1, 0, 0, 1);
  if (result != Result::Pass) {
    // A password command that ran out of time may still have set the password.
    if (securityTimedOut) RemoveTemporaryPassword(handle, log, route, password);
    return result;
  }

  result = SecurityErasePrepare(handle, log, route);
  if (result == Result::Pass) {
    // A drive that announces a longer erase gets that long. The line goes in before the
    // command so that a successful erase clears it with the rest of the log.
    _COMMAND_ROUTE eraseRoute = route;
    eraseRoute.TimeoutSeconds = std::max(secureEraseSettings.minimumEraseTimeoutSeconds, estimate);
    AddLog(log,
           "Security Erase Unit Timeout : " + std::to_string(eraseRoute.TimeoutSeconds) + " s",
           LogColour::White);
    result = SecurityEraseUnit(handle, log, eraseRoute, password, "", 1, 0, 0, 1);
    if (result == Result::Pass) return result;
  }
  RemoveTemporaryPassword(handle, log, route, password);
  return result;
}

void DiskDevice::RemoveTemporaryPassword(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                         const std::string& password) {
  AddLog(log, "Security erase failed : removing the temporary user password", LogColour::Red);
  if (SecurityDisablePassword(handle, log, route, password, false) == Result::Pass) {
    AddLog(log, "Security Disable Password : Pass", LogColour::White);
    return;
  }
  AddLog(log, "Security Disable Password : Fail, unlocking first", LogColour::Red);
  const ResultCode unlocked = SecurityUnlock(handle, log, route, password, false);
  AddLog(log, std::string("Security Unlock : ") + (unlocked == Result::Pass ? "Pass" : "Fail"),
         unlocked == Result::Pass ? LogColour::White : LogColour::Red);
  if (unlocked == Result::Pass &&
      SecurityDisablePassword(handle, log, route, password, false) == Result::Pass) {
    AddLog(log, "Security Disable Password : Pass", LogColour::White);
    return;
  }
  AddLog(log, "The temporary user password is still set : the drive locks at its next power cycle",
         LogColour::Red);
}

ResultCode DiskDevice::UnlockInterruptedErase(const std::string& path,
                                              const std::string& serialNumber, CommandLog& log,
                                              _COMMAND_ROUTE& route) {
  return OnDevice(
      path, log, 3, Result::OpenDeviceFailed,
      "DiskDevice-UnlockInterruptedErase(CreateFile) Exception Error : ",
      "DiskDevice-UnlockInterruptedErase Exception Error : ", [&](HANDLE handle) {
        ResultCode result = IdentifyAttempts(handle, log, route, ownIdentify);
        if (result != Result::Pass) return result;
        if (!IsExpectedDrive(&serialNumber, log)) return Result::SerialNumberMismatch;
        if (!ownIdentify.securityEnabled128 || !ownIdentify.locked) {
          AddLog(log, "Drive is not locked : nothing sent", LogColour::White);
          return Result::Pass;
        }
        if (ownIdentify.countExpired) {
          AddLog(log, "Drive password attempt count expired : nothing sent", LogColour::Red);
          return Result::ExecutionFail;
        }
        const std::string& password = secureEraseSettings.temporaryPassword;
        result = SecurityUnlock(handle, log, route, password, false);
        AddLog(log, std::string("Security Unlock with the temporary password : ") +
                        (result == Result::Pass ? "Pass" : "Fail"),
               result == Result::Pass ? LogColour::White : LogColour::Red);
        if (result != Result::Pass) return result;
        result = SecurityDisablePassword(handle, log, route, password, false);
        AddLog(log, std::string("Security Disable Password : ") +
                        (result == Result::Pass ? "Pass" : "Fail"),
               result == Result::Pass ? LogColour::White : LogColour::Red);
        return result;
      });
}
