// The ATA drive's own self-tests: S.M.A.R.T. EXECUTE OFF-LINE IMMEDIATE (subcommand D4h, the
// test number in LBA low: 01h short and 02h extended in off-line mode, 7Fh abort), the
// status in S.M.A.R.T. READ DATA, and the self-test log.
#include <cstdio>

#include "disklib/device/DiskDevice.h"

namespace {

constexpr uint8_t kSmart = 0xB0;
constexpr uint8_t kExecuteOffLine = 0xD4;
constexpr uint8_t kReadLog = 0xD5;
constexpr uint8_t kReadLogExt = 0x2F;

uint8_t TestNumber(SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::Short: return 0x01;
    case SelfTestKind::Extended: return 0x02;
    case SelfTestKind::Abort: return 0x7F;
  }
  return 0x7F;
}

const char* KindText(SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::Short: return "short";
    case SelfTestKind::Extended: return "extended";
    case SelfTestKind::Abort: return "abort";
  }
  return "";
}

uint16_t Word(const uint8_t* data, int n) { return data[2 * n] | data[2 * n + 1] << 8; }

// IDENTIFY word 84 (valid when bits 15:14 are 01b), bit 5: the general purpose log.
bool GeneralPurposeLog(const uint8_t* identify) {
  const uint16_t word = Word(identify, 84);
  return (word & 0xC000) == 0x4000 && (word & 0x0020) != 0;
}

}  // namespace

bool DiskDevice::SelfTestRunsAlready(CommandLog& log, const _SELF_TEST_STATUS& status,
                                     SelfTestKind kind) {
  if (!status.running || kind == SelfTestKind::Abort) return false;
  AddLog(log, "A self-test runs (" + std::to_string(status.progressPercent) +
                  " % done): abort it before starting another",
         LogColour::Red);
  AddResultLog(log, Result::SelfTestAlreadyRunning);
  return true;
}

ResultCode DiskDevice::ReadAtaSelfTestStatus(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                             _SELF_TEST_STATUS& status) {
  ResultCode result = SmartEnableOperations(handle, log, route);
  if (result == Result::Pass) result = SmartReadData(handle, log, route);
  if (result != Result::Pass) return result;
  _SELF_TEST_STATUS read;
  DecodeAtaSelfTestStatus(ReadBuffer(), 512, read);
  status = read;
  if (!read.supported) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02X", ReadBuffer()[367]);
    AddLog(log, std::string("The drive offers no self-tests (S.M.A.R.T. data byte 367 = ") + byte + "h)",
           LogColour::Red);
    AddResultLog(log, Result::SelfTestNotSupported);
    return Result::SelfTestNotSupported;
  }
  return Result::Pass;
}

ResultCode DiskDevice::AtaSelfTestStatus(const std::string& path, CommandLog& log,
                                         _COMMAND_ROUTE& route, _SELF_TEST_STATUS& status) {
  status = _SELF_TEST_STATUS{};
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-SelfTestStatus(CreateFile) Exception Error : ",
                  "DiskDevice-SelfTestStatus Exception Error : ",
                  [&](HANDLE handle) { return ReadAtaSelfTestStatus(handle, log, route, status); });
}

ResultCode DiskDevice::AtaSelfTestStart(const std::string& path, const std::string& serialNumber,
                                        CommandLog& log, _COMMAND_ROUTE& route, SelfTestKind kind) {
  return OnDevice(
      path, log, 3, Result::OpenDeviceFailed, "DiskDevice-SelfTestStart(CreateFile) Exception Error : ",
      "DiskDevice-SelfTestStart Exception Error : ", [&](HANDLE handle) {
        if (!serialNumber.empty()) {
          ResultCode result = IdentifyAttempts(handle, log, route, ownIdentify);
          if (result != Result::Pass) return result;
          log.clear();
          if (!IsExpectedDrive(&serialNumber, log)) return Result::SerialNumberMismatch;
        }
        _SELF_TEST_STATUS status;
        ResultCode result = ReadAtaSelfTestStatus(handle, log, route, status);
        if (result != Result::Pass) return result;
        if (SelfTestRunsAlready(log, status, kind)) return Result::SelfTestAlreadyRunning;
        AddLog(log, std::string("EXECUTE OFF-LINE IMMEDIATE, ") + KindText(kind), LogColour::White);
        result = ATA(handle, log, route, kSmart, kExecuteOffLine, 0, TestNumber(kind), 0x4F, 0xC2,
                     0, 0, 0);
        if (result != Result::Pass) return result;
        if (kind != SelfTestKind::Abort)
          AddLog(log, std::string("The drive runs its ") + KindText(kind) + " self-test: about " +
                          std::to_string(kind == SelfTestKind::Short ? status.shortMinutes
                                                                     : status.extendedMinutes) +
                          " minutes",
                 LogColour::White);
        return Result::Pass;
      });
}

ResultCode DiskDevice::AtaSelfTestLog(const std::string& path, CommandLog& log,
                                      _COMMAND_ROUTE& route, _SELF_TEST_LOG& selfTestLog) {
  return OnDevice(
      path, log, 3, Result::OpenDeviceFailed, "DiskDevice-SelfTestLog(CreateFile) Exception Error : ",
      "DiskDevice-SelfTestLog Exception Error : ", [&](HANDLE handle) {
        ResultCode result = IdentifyAttempts(handle, log, route, ownIdentify);
        if (result != Result::Pass) return result;
        const bool generalPurposeLog = GeneralPurposeLog(IdentifyData());
        log.clear();
        _SELF_TEST_STATUS status;
        result = ReadAtaSelfTestStatus(handle, log, route, status);
        if (result != Result::Pass) return result;
        _SELF_TEST_LOG read;
        bool decoded = false;
        size_t pages = 0;
        if (generalPurposeLog &&
            ATA(handle, log, route, kReadLogExt, 0, 1, SelfTestPages::kAtaLogDirectory, 0, 0, 0,
                512, 0) == Result::Pass)
          pages = AtaLogPages(ReadBuffer(), 512, SelfTestPages::kAtaExtendedLog);
        if (pages > 0 && pages <= 0xFFFF) {
          AddLog(log, "Extended self-test log: " + std::to_string(pages) + " page(s)", LogColour::White);
          result = ATA(handle, log, route, kReadLogExt, 0, static_cast<uint16_t>(pages),
                       SelfTestPages::kAtaExtendedLog, 0, 0, 0, static_cast<uint32_t>(pages * 512), 0);
          if (result != Result::Pass) return result;
          decoded = DecodeAtaExtendedSelfTestLog(ReadBuffer(), pages * 512, read);
        } else {
          AddLog(log, "Self-test log 06h", LogColour::White);
          result = ATA(handle, log, route, kSmart, kReadLog, 1, SelfTestPages::kAtaLog, 0x4F, 0xC2,
                       0, 512, 0);
          if (result != Result::Pass) return result;
          decoded = DecodeAtaSelfTestLog(ReadBuffer(), 512, read);
        }
        if (!decoded) {
          AddLog(log, "The log's index points outside the log", LogColour::Red);
          AddResultLog(log, Result::SelfTestLogMalformed);
          return Result::SelfTestLogMalformed;
        }
        if (!read.checksumValid)
          AddLog(log, "The log's checksum is wrong: its entries are shown as the drive gave them",
                 LogColour::Red);
        AddLog(log, std::to_string(read.entries.size()) + " entries", LogColour::White);
        selfTestLog = read;
        return Result::Pass;
      });
}
