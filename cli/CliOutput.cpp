#include "cli/CliOutput.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const char* AnsiColour(uint32_t colour) {
  switch (colour) {
    case LogColour::Red: return "\033[31m";
    case LogColour::Yellow: return "\033[33m";
    case LogColour::Aqua: return "\033[36m";
    default: return "\033[37m";
  }
}

}  // namespace

void PrintLog(const CommandLog& log) {
  const bool colour = isatty(fileno(stdout));
  for (const auto& line : log) {
    if (colour)
      std::printf("%s%s\033[0m\n", AnsiColour(line.colour), line.message.c_str());
    else
      std::printf("%s\n", line.message.c_str());
  }
}

void PrintResult(const std::string& operation, ResultCode result) {
  const ErrorRow& row = ErrorTableRow(result);
  std::printf("%s: result %d, %s (%s)\n", operation.c_str(), result, row.message, row.code);
}
