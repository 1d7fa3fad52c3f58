#include "disklib/device/DiskDevice.h"

#include <cstring>
#include <new>

#include "disklib/system/HiTimer.h"
#include "platform/os.h"

namespace {

std::unique_ptr<uint8_t[]> Allocate(uint32_t n) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]());
}

}  // namespace

// The format entry points of fmifs.dll and Shell32.dll are never called, so they are not
// bound: construction shows no message box and cannot fail because of them.
DiskDevice::DiskDevice() {
  readBuffer_ = Allocate(kInitialBufferSize);
  secondaryReadBuffer_ = Allocate(kInitialBufferSize);
  if (readBuffer_ && secondaryReadBuffer_) {
    readCapacity_ = readLength_ = kInitialBufferSize;
  } else {
    readBuffer_.reset();
    secondaryReadBuffer_.reset();
  }
  writeBuffer_ = Allocate(kInitialBufferSize);
  savedWriteBuffer_ = Allocate(kInitialBufferSize);
  if (writeBuffer_ && savedWriteBuffer_) {
    writeCapacity_ = writeLength_ = kInitialBufferSize;
  } else {
    writeBuffer_.reset();
    savedWriteBuffer_.reset();
  }
  requestBuffer_ = Allocate(kInitialBufferSize);
  if (requestBuffer_) requestCapacity_ = requestLength_ = kInitialBufferSize;
}

void DiskDevice::AddLog(CommandLog& log, const std::string& text, uint32_t colour) {
  try {
    log.push_back({text, colour});
  } catch (...) {
    // A transcript line is never worth failing an operation for.
  }
}

void DiskDevice::AddLogLines(CommandLog& log, const std::vector<std::string>& texts,
                             uint32_t colour) {
  for (const auto& text : texts) AddLog(log, text, colour);
}

void DiskDevice::AddResultLog(CommandLog& log, ResultCode code) {
  AddLog(log, std::string(ResultText(code).message) + " - Error Code = " + ResultText(code).code,
         LogColour::Red);
}

DWORD DiskDevice::LogControlFailure(CommandLog& log) {
  const DWORD error = os::GetLastError();
  AddLog(log, "DeviceIoControl " + LastErrorText() + " (error " + std::to_string(error) + ")",
         LogColour::Red);
  return error;
}

std::string DiskDevice::LastErrorText() {
  DWORD error = os::GetLastError();
  char* message = nullptr;
  DWORD length = os::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                    nullptr, error, 0x400, reinterpret_cast<LPSTR>(&message), 0,
                                    nullptr);
  std::string text;
  if (message) {
    text.assign(message, length);
    os::LocalFree(message);
  }
  // Drop the line end the system puts after every message.
  text.resize(text.size() >= 2 ? text.size() - 2 : 0);
  return "Error Code : <" + std::to_string(error) + "> -- " + text;
}

ResultCode DiskDevice::ReportException(CommandLog& log, const std::string& prefix,
                                       bool withErrorText) {
  lastErrorText = LastErrorText();
  exceptionReport = {withErrorText ? prefix + lastErrorText : prefix, LogColour::Red};
  AddLog(log, exceptionReport.message, exceptionReport.colour);
  return Result::ExceptionOccur;
}

bool DiskDevice::EnsureReadBuffer(uint32_t n) {
  if (n <= readCapacity_ && readBuffer_) {
    readLength_ = n;
    std::memset(readBuffer_.get(), 0, n);
    return true;
  }
  readBuffer_.reset();
  secondaryReadBuffer_.reset();
  readCapacity_ = readLength_ = 0;
  readBuffer_ = Allocate(n);
  secondaryReadBuffer_ = Allocate(n);
  if (!readBuffer_ || !secondaryReadBuffer_) {
    readBuffer_.reset();
    secondaryReadBuffer_.reset();
    return false;
  }
  readCapacity_ = readLength_ = n;
  return true;
}

bool DiskDevice::EnsureWriteBuffer(uint32_t n) {
  if (n <= writeCapacity_ && writeBuffer_) {
    writeLength_ = n;
    return true;
  }
  auto grown = Allocate(n);
  auto saved = Allocate(n);
  if (!grown || !saved) {
    writeBuffer_.reset();
    savedWriteBuffer_.reset();
    writeCapacity_ = writeLength_ = 0;
    return false;
  }
  if (writeBuffer_) std::memcpy(grown.get(), writeBuffer_.get(), writeCapacity_);
  writeBuffer_ = std::move(grown);
  savedWriteBuffer_ = std::move(saved);
  writeCapacity_ = writeLength_ = n;
  return true;
}

bool DiskDevice::EnsureRequestBuffer(uint32_t n) {
  if (n <= requestCapacity_ && requestBuffer_) {
    requestLength_ = n;
    std::memset(requestBuffer_.get(), 0, n);
    return true;
  }
  requestBuffer_ = Allocate(n);
  requestCapacity_ = requestLength_ = requestBuffer_ ? n : 0;
  return requestBuffer_ != nullptr;
}

ResultCode DiskDevice::OpenDevice(const std::string& path, CommandLog& log, double waitSeconds,
                                  ResultCode failureCode, HANDLE& handle) {
  for (int attempt = 1;; ++attempt) {
    handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (handle != INVALID_HANDLE_VALUE) return Result::Pass;
    AddLog(log, "CreateFile " + LastErrorText(), LogColour::Red);
    if (attempt == 4) {
      AddLog(log, "CreateFile Retry Count : 3", LogColour::Red);
      AddLog(log, "Device Path : " + path, LogColour::Red);
      return failureCode;
    }
    HiTimer timer;
    timer.WaitSeconds(waitSeconds);
  }
}
