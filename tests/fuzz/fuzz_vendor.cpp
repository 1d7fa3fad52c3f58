// Vendor-unique answers of any content: firmware name, link speed, reserved space and the
// hardware model page.
#include "FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDriveAnswering(0xFF, data, size);
  DiskDevice device;
  CommandLog log;
  auto route = fuzz::Route();
  std::string firmware;
  uint32_t value = 0;
  _HARDWARE_MODEL model;
  device.ReadVendorFirmware(fuzz::kDrive, log, route, firmware);
  device.ReadSataSpeed(fuzz::kDrive, log, route, value);
  device.GetAvailableReservedSpace(fuzz::kDrive, log, route, value);
  device.GetHardwareModel(fuzz::kDrive, log, route, model);
  return 0;
}
