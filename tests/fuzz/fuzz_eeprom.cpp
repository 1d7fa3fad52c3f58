// EEPROM pages of any content, for both hardware families.
#include <cstring>

#include "disklib/device/DiskDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t page[512] = {};
  std::memcpy(page, data, size < sizeof page ? size : sizeof page);
  for (int32_t hardwareCode : {2, 3, 22, 23, -1}) {
    CommandLog log;
    std::string worldWideName, serialNumber, pcbaNumber;
    DiskDevice::DecodeEEPROM(hardwareCode, page, log, worldWideName, serialNumber, pcbaNumber);
  }
  return 0;
}
