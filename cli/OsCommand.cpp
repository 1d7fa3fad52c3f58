/*
 * Reports the Windows version that the drive commands use to choose their routes, as text or as
 * versioned JSON. The Linux build gives a null description and short text, and a fixed Windows 10
 * code.
 */
#include <cstdio>

#include "cli/CliCommands.h"
#include "disklib/system/OS.h"

nlohmann::ordered_json OsJson() {
#ifdef KESTREL_LINUX
  // The Linux seam answers no Windows version query; the drive commands route as on
  // Windows 10.
  return {{"description", nullptr}, {"short", nullptr}, {"code", OsCode::Windows10}};
#else
  OS os;
  std::string fullText, shortText;
  int code = 0;
  os.DescribeOs(fullText, shortText, code);
  return {{"description", fullText}, {"short", shortText}, {"code", code}};
#endif
}

int RunOs(const CliArgs& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: kestrel-cli os\n");
    return 2;
  }
  const nlohmann::ordered_json os = OsJson();
  if (JsonOutput()) {
    PrintJson(Versioned(os));
  } else if (os["description"].is_null()) {
    std::printf("not Windows: no Windows version to describe\nOS version code: %d (for the drive "
                "commands' routes)\n",
                os["code"].get<int>());
  } else {
    std::printf("%s\nOS version code: %d\n", os["description"].get<std::string>().c_str(),
                os["code"].get<int>());
  }
  // A null description exits 1 in both text and JSON output, after the output is printed; any
  // argument at all is a usage error with exit 2.
  return os["description"].is_null() ? 1 : 0;
}
