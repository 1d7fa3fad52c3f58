// Register dump lines of the command log: the task files a command was sent with and the
// ones the driver returned.
#pragma once

#include <cstdint>

#include "disklib/device/CommandLog.h"

enum class DumpSide { Input, Output };

void LogTaskFiles(CommandLog& log, DumpSide side, bool is48, const uint8_t current[8],
                  const uint8_t previous[8]);
