// The commands of kestrel-cli, one file each. Each takes its arguments after the command
// name and returns the process exit code.
#pragma once

#include <string>
#include <vector>

#include "disklib/device/CommandRoute.h"

using CliArgs = std::vector<std::string>;

int RunIdentify(const CliArgs& args);
int RunOs(const CliArgs& args);

// Route arguments for a drive addressed by path on this machine.
_COMMAND_ROUTE CliRouteFor(const std::string& path);
