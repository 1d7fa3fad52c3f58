// The I/O manager's side of a METHOD_BUFFERED control call: the driver works on one
// system buffer holding the input, and the bytes it reports back are copied to the
// caller's output buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

inline std::vector<uint8_t> TakeSystemBuffer(const IoctlCall& call) {
  std::vector<uint8_t> buffer(std::max(call.inSize, call.outSize));
  if (call.in) std::memcpy(buffer.data(), call.in, call.inSize);
  return buffer;
}

inline void ReturnSystemBuffer(IoctlCall& call, const std::vector<uint8_t>& buffer,
                               uint32_t returned) {
  returned = std::min(returned, call.outSize);
  if (call.out) std::memcpy(call.out, buffer.data(), returned);
  call.returned = returned;
}

inline uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace sim
