#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KestrelVersion.h"
#include "cli/CliCommands.h"

namespace {

// The support report: one JSON document with what every command of kestrel-cli tells of
// the machine and each of its drives. A drive whose commands fail is in it with their
// result codes and logs, so the report explains a failure instead of leaving a gap.
nlohmann::ordered_json SupportReport() {
  nlohmann::ordered_json report = {{"schemaVersion", kJsonSchemaVersion},
                                   {"format", "kestrel-report"},
                                   {"kestrelVersion", KESTREL_VERSION_TEXT},
                                   {"os", OsJson()}};
  const CliScan scan = ScanMachine(true);
  report["scanned"] = scan.scanned;
  report.update(ScanJson(scan));
  for (size_t i = 0; i < scan.drives.size(); ++i) {
    const std::string& path = scan.drives[i].DevicePath;
    nlohmann::ordered_json& drive = report["drives"][i];
    drive["identify"] = StepJson(IdentifyStep(path));
    drive["smart"] = StepJson(SmartStep(path));
    drive["vendor"] = StepsJson(VendorSteps(path));
    drive["geometry"] = StepJson(GeometryStep(path));
    drive["selfTest"] = {{"status", StepJson(SelfTestStatusStep(path))},
                         {"log", StepJson(SelfTestLogStep(path))}};
  }
  return report;
}

}  // namespace

int RunReport(const CliArgs& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: kestrel-cli report [FILE]\n");
    return 2;
  }
  const nlohmann::ordered_json report = SupportReport();
  if (args.empty()) {
    PrintJson(report);
    return 0;
  }
  const std::string text = JsonText(report) + "\n";
  FILE* file = std::fopen(args[0].c_str(), "wb");
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = file && std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "kestrel-cli: cannot write the report to %s: %s\n", args[0].c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::printf("report written to %s\n", args[0].c_str());
  return 0;
}
