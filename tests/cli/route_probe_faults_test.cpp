// kestrel-cli on a drive whose open or control calls raise, as a crashing driver shim
// would: the scan then knows no drive, so each drive command probes the drive's bus itself
// before its operation. Every command must end with its failure logged, never abort.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

struct CliRun {
  int exitCode = -1;  // -1: the program did not end by itself
  std::string out, err;
};

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A temporary file that goes away with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& text = "") {
    char name[] = "/tmp/kestrel-cli-test.XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    std::ofstream(path_) << text;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

CliRun RunCli(const std::string& arguments) {
  TempFile err;
  const std::string command = std::string(KESTREL_CLI) + " " + arguments + " 2>" + err.Path();
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // The shell reports a program that aborted as 128 + SIGABRT.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.err = FileText(err.Path());
  return run;
}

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
