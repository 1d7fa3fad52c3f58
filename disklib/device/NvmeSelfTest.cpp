// The NVMe drive's own self-tests: Device Self-test (admin 14h; CDW10 bits 3:0 the code: 1h
// short, 2h extended, Fh abort) through IOCTL_STORAGE_PROTOCOL_COMMAND, and the Device
// Self-test log (page 06h) through the protocol-specific query. The command goes to every
// namespace (NSID FFFFFFFFh), as the controller's own test of the whole drive.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "disklib/device/DiskDevice.h"
#include "platform/os.h"

namespace {

constexpr uint8_t kDeviceSelfTest = 0x14;
constexpr uint16_t kShortTestMinutes = 2;  // the standard's bound on a short test

uint8_t TestCode(SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::Short: return 0x1;
    case SelfTestKind::Extended: return 0x2;
    case SelfTestKind::Abort: return 0xF;
  }
  return 0xF;
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

ResultCode DiskDevice::NvmeAdminCommand(HANDLE handle, CommandLog& log, const char* name,
                                        const uint8_t (&command)[64]) {
  namespace pc = protocol_command;
  constexpr size_t kCommandAt = offsetof(STORAGE_PROTOCOL_COMMAND, Command);
  std::vector<uint8_t> buffer(kCommandAt + sizeof command, 0);
  STORAGE_PROTOCOL_COMMAND header{};
  header.Version = pc::kStructureVersion;
  header.Length = sizeof(STORAGE_PROTOCOL_COMMAND);
  header.ProtocolType = ProtocolTypeNvme;
  header.Flags = pc::kAdapterRequest;
  header.CommandLength = pc::kNvmeCommandLength;
  header.TimeOutValue = 60;
  header.CommandSpecific = pc::kNvmeAdminCommand;
  std::memcpy(buffer.data(), &header, kCommandAt);
  std::memcpy(buffer.data() + kCommandAt, command, sizeof command);

  AddLog(log, std::string(" In : NVMe ") + name + ", opcode 0x" + Hex(command[0], 2) +
                  ", CDW10=0x" + Hex(command[40], 2),
         LogColour::White);
  DWORD returned = 0;
  const BOOL ok = os::DeviceIoControl(handle, IOCTL_STORAGE_PROTOCOL_COMMAND, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &returned, nullptr);
  if (!ok) {
    LogControlFailure(log);
    AddResultLog(log, Result::NvmeQueryFailed);
    return Result::NvmeQueryFailed;
  }
  if (returned < kCommandAt) {
    AddLog(log, "Out: " + std::to_string(returned) + " bytes returned of " + std::to_string(kCommandAt),
           LogColour::Red);
    AddResultLog(log, Result::NvmeReplyTooShort);
    return Result::NvmeReplyTooShort;
  }
  std::memcpy(&header, buffer.data(), kCommandAt);
  if (header.ReturnStatus != pc::kStatusSuccess) {
    AddLog(log, "Out: return status 0x" + Hex(header.ReturnStatus, 2) + ", NVMe status 0x" +
                    Hex(header.ErrorCode, 3),
           LogColour::Red);
    AddResultLog(log, Result::SelfTestRefused);
    return Result::SelfTestRefused;
  }
  AddLog(log, "Out: completed", LogColour::White);
  return Result::Pass;
}

ResultCode DiskDevice::ReadNvmeSelfTest(HANDLE handle, CommandLog& log, bool protocolCommand,
                                        _NVME_CONTROLLER& controller, _SELF_TEST_STATUS& status,
                                        _SELF_TEST_LOG& selfTestLog) {
  const NvmeRequest identify{"identify controller", true, NVMeDataTypeIdentify, 1, 0};
  ResultCode result = NvmeQuery(handle, log, identify, kNvmeIdentifyBytes);
  if (result == Result::Pass && !DecodeNvmeController(nvmePage_.data(), nvmePage_.size(), controller))
    result = Result::NvmeReplyTooShort;
  if (result != Result::Pass) return result;
  if ((controller.optionalAdminCommands & kNvmeOacsSelfTest) == 0) {
    AddLog(log, "The controller offers no Device Self-test (OACS = " +
                    Hex(controller.optionalAdminCommands, 4) + "h)",
           LogColour::Red);
    AddResultLog(log, Result::SelfTestNotSupported);
    return Result::SelfTestNotSupported;
  }
  const NvmeRequest request{"self-test log", true, NVMeDataTypeLogPage, SelfTestPages::kNvmeLogId, 0};
  result = NvmeQuery(handle, log, request, static_cast<uint32_t>(SelfTestPages::kNvmeLog));
  _SELF_TEST_STATUS readStatus;
  _SELF_TEST_LOG readLog;
  if (result == Result::Pass &&
      !DecodeNvmeSelfTestLog(nvmePage_.data(), nvmePage_.size(), readLog, readStatus))
    result = Result::NvmeReplyTooShort;
  if (result != Result::Pass) return result;
  readStatus.supported = true;
  readStatus.shortMinutes = kShortTestMinutes;
  readStatus.extendedMinutes = controller.extendedSelfTestMinutes;
  status = readStatus;
  selfTestLog = readLog;
  if (!protocolCommand) {
    AddLog(log, "This Windows cannot start a drive's self-test: it needs Windows 10 version 1903 "
                "or later (the log can be read)",
           LogColour::Red);
    AddResultLog(log, Result::SelfTestNeedsNewerWindows);
    return Result::SelfTestNeedsNewerWindows;
  }
  return Result::Pass;
}

ResultCode DiskDevice::NvmeSelfTestStatus(const std::string& path, CommandLog& log,
                                          bool protocolCommand, _SELF_TEST_STATUS& status,
                                          _SELF_TEST_LOG& selfTestLog) {
  status = _SELF_TEST_STATUS{};
  status.protocol = SelfTestProtocol::Nvme;
  selfTestLog = _SELF_TEST_LOG{};
  selfTestLog.protocol = SelfTestProtocol::Nvme;
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-NvmeSelfTest(CreateFile) Exception Error : ",
                  "DiskDevice-NvmeSelfTest Exception Error : ", [&](HANDLE handle) {
                    _NVME_CONTROLLER controller;
                    return ReadNvmeSelfTest(handle, log, protocolCommand, controller, status,
                                            selfTestLog);
                  });
}

ResultCode DiskDevice::NvmeSelfTestStart(const std::string& path, const std::string& serialNumber,
                                         CommandLog& log, bool protocolCommand, SelfTestKind kind) {
  return OnDevice(
      path, log, 3, Result::OpenDeviceFailed, "DiskDevice-NvmeSelfTest(CreateFile) Exception Error : ",
      "DiskDevice-NvmeSelfTest Exception Error : ", [&](HANDLE handle) {
        _NVME_CONTROLLER controller;
        _SELF_TEST_STATUS status;
        _SELF_TEST_LOG selfTestLog;
        ResultCode result =
            ReadNvmeSelfTest(handle, log, protocolCommand, controller, status, selfTestLog);
        if (result != Result::Pass) return result;
        if (!serialNumber.empty() && controller.serialNumber != serialNumber) {
          AddLog(log, "Drive serial number " + controller.serialNumber + " is not the expected " +
                          serialNumber + " : nothing sent",
                 LogColour::Red);
          return Result::SerialNumberMismatch;
        }
        if (SelfTestRunsAlready(log, status, kind)) return Result::SelfTestAlreadyRunning;
        uint8_t command[64] = {};
        command[0] = kDeviceSelfTest;
        std::memset(command + 4, 0xFF, 4);  // NSID: every namespace
        command[40] = TestCode(kind);
        return NvmeAdminCommand(handle, log, "Device Self-test", command);
      });
}
