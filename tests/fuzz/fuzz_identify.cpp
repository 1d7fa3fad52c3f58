// Decoding of IDENTIFY DEVICE data from any 512 bytes a drive may return.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "disklib/device/DiskDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DiskDevice device;
  device.EnsureReadBuffer(512);
  std::memcpy(device.ReadBuffer(), data, size < 512 ? size : 512);
  CommandLog log;
  _IDENTIFY identify;
  if (device.IdentifyTable(log, identify) != Result::Pass || log.size() != 8) __builtin_trap();
  return 0;
}
