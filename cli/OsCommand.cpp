#include <cstdio>

#include "cli/CliCommands.h"
#include "disklib/system/OS.h"

int RunOs(const CliArgs& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: kestrel-cli os\n");
    return 2;
  }
  OS os;
  std::string fullText, shortText;
  int code = 0;
  os.DescribeOs(fullText, shortText, code);
  std::printf("%s\nOS version code: %d\n", fullText.c_str(), code);
  return 0;
}
