// kestrel-cli on a drive whose open or control calls raise, as a crashing driver shim
// would: the scan then knows no drive, so each drive command probes the drive's bus itself
// before its operation. Every command must end with its failure logged, never abort.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/cli/CliProcess.h"

using clitest::CliRun;
using clitest::FileText;
using nlohmann::json;

namespace {

// A temporary file that goes away with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& text) : path_(folder_.Write("file", text)) {}
  const std::string& Path() const { return path_; }

 private:
  clitest::TempFolder folder_;
  std::string path_;
};

clitest::CliRun RunCli(const std::string& arguments) { return clitest::RunCli(KESTREL_CLI, arguments); }

// The demo PC with `faults` on its first disk (the maker's drive at PhysicalDrive0).
std::string DemoWithFaults(const json& faults) {
  json machine = json::parse(FileText(std::string(KESTREL_SOURCE_DIR) + "/machines/demo.json"));
  machine["disks"][0]["faults"] = faults;
  return machine.dump();
}

constexpr uint32_t kQueryProperty = 0x002D1400;  // IOCTL_STORAGE_QUERY_PROPERTY

}  // namespace

TEST(CliRouteProbeTest, RaisingCallsEndInALoggedFailure) {
  struct Case {
    const char* name;
    json faults;
    int exitCode;
    const char* probeReport;  // what the probe writes on standard error
    bool operationFails;      // the operation itself meets the fault and logs it
  };
  const Case cases[] = {
      {"every open raises", json::array({{{"site", "open"}, {"kind", "throw"}}}), 1,
       "CliRoute-BusOf(CreateFile) Exception Error : Error Code : <31>", true},
      {"every control call raises", json::array({{{"site", "ioctl"}, {"kind", "throw"}}}), 1,
       "CliRoute-BusOf(DeviceIoControl) Exception Error : Error Code : <31>", true},
      // Only the descriptor query raises: the route is the one of a drive whose bus is
      // unknown, and the commands read the drive through it.
      {"the descriptor query raises",
       json::array({{{"site", "ioctl"}, {"kind", "throw"}, {"ioctl", kQueryProperty}}}), 0,
       "CliRoute-BusOf(DeviceIoControl) Exception Error : Error Code : <31>", false},
  };
  const char* commands[] = {"identify", "smart", "vendor", "security-prepare"};
  for (const Case& c : cases) {
    TempFile machine(DemoWithFaults(c.faults));
    for (const char* command : commands) {
      SCOPED_TRACE(std::string(c.name) + ", " + command);
      const CliRun run = RunCli("--machine " + machine.Path() + " " + command +
                             " '\\\\.\\PhysicalDrive0'");
      EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
      EXPECT_NE(run.err.find(c.probeReport), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("Device Path : \\\\.\\PhysicalDrive0"), std::string::npos) << run.err;
      // The operation's log carries the system's error of the fault.
      EXPECT_EQ(run.out.find("Error Code : <31>") != std::string::npos, c.operationFails)
          << run.out;
    }
  }
}
