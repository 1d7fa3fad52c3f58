#include <cstdio>

#include "cli/CliCommands.h"
#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"

namespace {

// Numbers as the drive's pages gave them; rawText is the raw value as the window shows it
// (scaled counters in MB, GB or TB).
nlohmann::ordered_json AttributeJson(const _SMART_ATTRIBUTE_DATA& attribute) {
  return {{"id", attribute.idNumber},
          {"name", TrimBlanks(attribute.description)},
          {"flags", attribute.flagsWord},
          {"current", attribute.current},
          {"worst", attribute.worstValue},
          {"raw", attribute.raw48},
          {"rawText", TrimBlanks(attribute.rawText)},
          {"threshold", attribute.hasThreshold ? nlohmann::ordered_json(attribute.thresholdValue)
                                               : nlohmann::ordered_json(nullptr)},
          {"belowThreshold", attribute.status == 2}};
}

}  // namespace

// The attribute dump, scaled as the window scales it: hardware code from the hardware
// model page (none on other drives), capacity class from the geometry, name table 13.
CliStep SmartStep(const std::string& path) {
  if (CliDriveIsNvme(path)) return NvmeSmartStep(path);
  DiskDevice device;
  CliStep step{"smart"};
  _COMMAND_ROUTE route = CliRouteFor(path);
  _HARDWARE_MODEL model;
  device.GetHardwareModel(path, step.log, route, model);
  DISK_GEOMETRY geometry{};
  int32_t capacityClass = -1;
  device.GetCapacityClass(path, geometry, capacityClass);

  step.log.clear();
  std::vector<_SMART_ATTRIBUTE_DATA> attributes;
  step.result = device.GetSmartAttributeData(path, step.log, model.hardwareCode, capacityClass,
                                             13, attributes, route);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& attribute : attributes) list.push_back(AttributeJson(attribute));
  step.values["attributes"] = list;
  return step;
}

int RunSmart(const CliArgs& args) { return PrintSteps({SmartStep(args[0])}, false); }
