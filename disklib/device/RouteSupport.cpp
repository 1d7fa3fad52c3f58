#include "disklib/device/RouteSupport.h"

#include <cstring>

#include "disklib/system/HiTimer.h"
#include "platform/os.h"

void PutDataSentinel(uint8_t* data, uint32_t length) {
  std::memset(data, kDataSentinel, length < 4 ? length : 4);
}

bool DataUntouched(const uint8_t* data, uint32_t length) {
  for (uint32_t i = 0; i < 4 && i < length; ++i)
    if (data[i] != kDataSentinel) return false;
  for (uint32_t i = 4; i < length; ++i)
    if (data[i] != 0) return false;
  return true;
}

DeviceCall TimedDeviceCall(HANDLE handle, DWORD code, void* request, DWORD size) {
  DeviceCall call;
  HiTimer timer;
  timer.Start(true);
  try {
    call.ok = os::DeviceIoControl(handle, code, request, size, request, size, &call.returned,
                                  nullptr) != FALSE;
  } catch (...) {
    call.ok = false;
  }
  call.elapsedSeconds = timer.ElapsedSeconds();
  timer.Stop();
  return call;
}

void CopyTaskFiles(_COMMAND_ROUTE& route, const uint8_t current[8], const uint8_t previous[8]) {
  if (route.OutRegisters) std::memcpy(route.OutRegisters, current, 8);
  if (route.OutPreviousRegisters) std::memcpy(route.OutPreviousRegisters, previous, 8);
}

void PutMiniportHeader(uint8_t* request, const char signature[8], uint32_t timeoutSeconds,
                       uint32_t controlCode, uint32_t total) {
  SRB_IO_CONTROL header{};
  header.HeaderLength = sizeof(SRB_IO_CONTROL);
  std::memcpy(header.Signature, signature, 8);
  header.Timeout = timeoutSeconds;
  header.ControlCode = controlCode;
  header.ReturnCode = 0;
  header.Length = total - sizeof(SRB_IO_CONTROL);
  std::memcpy(request, &header, sizeof header);
}

uint32_t RequestSizeWithData(uint32_t fixedPart, uint32_t dataLength) {
  const uint64_t total = uint64_t(fixedPart) + dataLength;
  return total > 0xFFFFFFFFu ? 0 : uint32_t(total);
}
