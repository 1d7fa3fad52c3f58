// Result codes: indices into the 215-row error table. 1 is success, 0 a general failure.
#pragma once

#include <cstdint>
#include <string>

using ResultCode = uint8_t;

namespace Result {
constexpr ResultCode ExecutionFail = 0;
constexpr ResultCode Pass = 1;
constexpr ResultCode CommandSyntaxError = 4;
constexpr ResultCode OpenDeviceFailed = 10;
constexpr ResultCode AllocateReadBufferFailed = 15;
constexpr ResultCode AllocateWriteBufferFailed = 16;
constexpr ResultCode IdeCommandFailed = 29;
constexpr ResultCode IdeIoctlFailed = 30;
constexpr ResultCode IdeAtaFailed = 31;
constexpr ResultCode IdeDataMissing = 32;
constexpr ResultCode IdeNoSupportDataOut = 33;
constexpr ResultCode AtaIoctlFailed = 34;
constexpr ResultCode AtaAtaFailed = 35;
constexpr ResultCode AtaDataMissing = 36;
constexpr ResultCode AtaTimeout = 38;
constexpr ResultCode AtaDirectIoctlFailed = 39;
constexpr ResultCode AtaDirectAtaFailed = 40;
constexpr ResultCode AtaDirectDataMissing = 41;
constexpr ResultCode AtaDirectTimeout = 43;
constexpr ResultCode MiniportIoctlFailed = 98;
constexpr ResultCode MiniportAtaFailed = 99;
constexpr ResultCode MiniportDataMissing = 100;
constexpr ResultCode MiniportTimeout = 102;
constexpr ResultCode ExceptionOccur = 119;
// The drive at the path is not the one the caller named (its serial number differs).
constexpr ResultCode SerialNumberMismatch = 122;
constexpr ResultCode NoPrimaryOrLogicalDrive = 132;
constexpr ResultCode AllocateTempBufferFailed = 137;
constexpr ResultCode ScsiIoctlFailed = 153;
constexpr ResultCode ScsiDataMissing = 155;
constexpr ResultCode ScsiTimeout = 157;
constexpr ResultCode ScsiStatusError = 158;
constexpr ResultCode ScsiCommandFailed = 162;
constexpr ResultCode ScsiDirectIoctlFailed = 165;
constexpr ResultCode ScsiDirectDataMissing = 167;
constexpr ResultCode ScsiDirectTimeout = 169;
constexpr ResultCode ScsiDirectStatusError = 170;
constexpr ResultCode HardwareModelFailed = 178;
// The NVMe protocol-specific query: refused by the system or the controller, an answer
// shorter than the page asked for, a log page the controller does not keep, an answer
// whose descriptor is not the documented one.
constexpr ResultCode NvmeQueryFailed = 207;
constexpr ResultCode NvmeReplyTooShort = 208;
constexpr ResultCode NvmeLogNotSupported = 209;
// The drive's own self-tests: the drive does not say it has them (nothing was sent to start
// one); a test already runs (abort it first); the drive or controller refused the command;
// the system has no route for it (NVMe before Windows 10 version 1903); a log page whose
// index points outside it.
constexpr ResultCode SelfTestNotSupported = 210;
constexpr ResultCode SelfTestAlreadyRunning = 211;
constexpr ResultCode SelfTestRefused = 212;
constexpr ResultCode SelfTestNeedsNewerWindows = 213;
constexpr ResultCode SelfTestLogMalformed = 214;
// The NVMe answer whose descriptor is not the documented one (numbered after the self-tests).
constexpr ResultCode NvmeReplyMalformed = 215;
}  // namespace Result

constexpr int kErrorTableRows = 216;

struct ErrorRow {
  const char* message;
  const char* code;
};

// The "DeviceIoControl Timeout" codes of the routes.
inline bool IsTimeoutResult(ResultCode code) {
  return code == Result::AtaTimeout || code == Result::AtaDirectTimeout ||
         code == Result::MiniportTimeout || code == Result::ScsiTimeout ||
         code == Result::ScsiDirectTimeout;
}

// The row of a result code; codes past the table give the general failure row.
const ErrorRow& ErrorTableRow(ResultCode code);
