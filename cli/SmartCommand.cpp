#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "disklib/device/DiskDevice.h"

// The attribute dump, scaled as the window scales it: hardware code from the hardware
// model page (none on other drives), capacity class from the geometry, name table 13.
int RunSmart(const CliArgs& args) {
  DiskDevice device;
  CommandLog log;
  _COMMAND_ROUTE route = CliRouteFor(args[0]);
  _HARDWARE_MODEL model;
  device.GetHardwareModel(args[0], log, route, model);
  DISK_GEOMETRY geometry{};
  int32_t capacityClass = -1;
  device.GetCapacityClass(args[0], geometry, capacityClass);

  log.clear();
  std::vector<_SMART_ATTRIBUTE_DATA> attributes;
  const ResultCode result = device.GetSmartAttributeData(
      args[0], log, model.hardwareCode, capacityClass, 13, attributes, route);
  PrintLog(log);
  PrintResult("smart", result);
  return result == Result::Pass ? 0 : 1;
}
