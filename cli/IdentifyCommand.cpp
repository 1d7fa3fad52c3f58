#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "disklib/device/DiskDevice.h"

int RunIdentify(const CliArgs& args) {
  DiskDevice device;
  CommandLog log;
  _COMMAND_ROUTE route = CliRouteFor(args[0]);
  _IDENTIFY identify;
  const ResultCode result = device.Identify(args[0], log, route, identify);
  PrintLog(log);
  PrintResult("identify", result);
  return result == Result::Pass ? 0 : 1;
}
