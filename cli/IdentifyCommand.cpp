/*
 * Implements the identify command. NVMe drives are handed to NvmeIdentifyStep. For other drives it
 * sends the identify command over the route CliRouteFor picks, keeps the command log in the step,
 * and on success adds the decoded table as JSON values. RunIdentify prints that one step.
 */
#include <cstdio>

#include "cli/CliCommands.h"
#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"

namespace {

// Text fields are trimmed of blanks. Each security flag reports true when either of its two source
// flags is set.
nlohmann::ordered_json IdentifyTableJson(const _IDENTIFY& identify) {
  return {{"serialNumber", TrimBlanks(identify.serialNumber)},
          {"firmwareRevision", TrimBlanks(identify.firmwareRevision)},
          {"model", TrimBlanks(identify.model)},
          {"worldWideName", identify.worldWideName},
          {"max28", identify.max28},
          {"lba48Supported", identify.lba48Supported != 0},
          {"max48", identify.max48},
          {"capacityGB", identify.capacityGB},
          {"solidState", identify.solidState != 0},
          {"security",
           {{"supported", identify.securitySupported82 != 0 || identify.securitySupported128 != 0},
            {"enabled", identify.securityEnabled85 != 0 || identify.securityEnabled128 != 0},
            {"locked", identify.locked != 0},
            {"frozen", identify.frozen != 0},
            {"countExpired", identify.countExpired != 0}}}};
}

}  // namespace

// The identify table is in the log, as the window shows it; the values hold it decoded.
CliStep IdentifyStep(const std::string& path) {
  // NVMe drives never take the ATA route below.
  if (CliDriveIsNvme(path)) return NvmeIdentifyStep(path);
  DiskDevice device;
  CliStep step{"identify"};
  _COMMAND_ROUTE route = CliRouteFor(path);
  _IDENTIFY identify;
  step.result = device.Identify(path, step.log, route, identify);
  // On failure the values stay an empty object, so JSON readers find no "table" key.
  if (step.result == Result::Pass) step.values["table"] = IdentifyTableJson(identify);
  return step;
}

int RunIdentify(const CliArgs& args) { return PrintSteps({IdentifyStep(args[0])}, false); }
