#include "cli/CliCommands.h"

// Until the scan supplies a drive's bus, a path is taken as a drive on an ATA or SATA port
// of a system that has the direct ATA pass-through (Vista and later).
_COMMAND_ROUTE CliRouteFor(const std::string&) {
  _COMMAND_ROUTE route;
  route.OsVersion = 6;
  route.TimeoutSeconds = 60;
  return route;
}
