// How kestrel-cli prints command logs: one line each, in terminal colours when the output
// is a terminal.
#pragma once

#include <string>

#include "disklib/device/CommandLog.h"
#include "disklib/device/ResultCodes.h"

void PrintLog(const CommandLog& log);
void PrintResult(const std::string& operation, ResultCode result);
