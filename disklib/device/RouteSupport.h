// Pieces every pass-through route shares: the data sentinel, the timed device call, the
// copy of task files to the route, little-endian fields of request layouts and the
// header of a miniport request.
#pragma once

#include <cstdint>

#include "disklib/device/CommandRoute.h"
#include "platform/wintypes.h"

// Written into the first four bytes of a data-in area before the call: data counts as
// missing when it is still there and everything after it is still zero.
constexpr uint8_t kDataSentinel = 0xCF;
void PutDataSentinel(uint8_t* data, uint32_t length);
bool DataUntouched(const uint8_t* data, uint32_t length);

struct DeviceCall {
  bool ok = false;
  DWORD returned = 0;
  double elapsedSeconds = 0;
};

// DeviceIoControl with the request as input and output, timed with HiTimer. An exception
// raised by the call counts as a failed call.
DeviceCall TimedDeviceCall(HANDLE handle, DWORD code, void* request, DWORD size);

void CopyTaskFiles(_COMMAND_ROUTE& route, const uint8_t current[8], const uint8_t previous[8]);

inline void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// SRB_IO_CONTROL at the start of a cleared miniport request of `total` bytes.
void PutMiniportHeader(uint8_t* request, const char signature[8], uint32_t timeoutSeconds,
                       uint32_t controlCode, uint32_t total);

// The size of a request made of a fixed part and the data, or 0 when it does not fit the
// 32-bit lengths of the request (an enormous data length must not wrap to a small buffer).
uint32_t RequestSizeWithData(uint32_t fixedPart, uint32_t dataLength);
