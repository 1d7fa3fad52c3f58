// kestrel-cli: runs the disk library on the machine it is linked against and prints what
// the drive answered with the command log, for support and for checking a build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/CliCommands.h"

#ifdef KESTREL_SIMULATED
#include "platform/sim/Machine.h"
#endif

namespace {

struct Command {
  const char* name;
  int (*run)(const CliArgs&);
  const char* usage;
  bool takesPath;  // exactly one argument, the drive's path
};

const Command kCommands[] = {
    {"identify", RunIdentify, "identify PATH      identify table and command log", true},
    {"smart", RunSmart, "smart PATH         S.M.A.R.T. attribute dump and command log", true},
    {"vendor", RunVendor, "vendor PATH        firmware name, link speed, reserved space, hardware model, EEPROM", true},
    {"geometry", RunGeometry, "geometry PATH      disk geometry, capacity class and TRIM property", true},
    {"security-prepare", RunSecurityPrepare, "security-prepare PATH  SECURITY ERASE PREPARE alone (no erase follows)", true},
    {"selftest", RunSelfTest, "selftest short|extended|abort|status|log PATH  the drive's own self-tests and their log", false},
    {"os", RunOs, "os                 Windows description and OS version code", false},
    {"scan", RunScan, "[scan] [--log]     the drive list and each drive (the default command)", false},
    {"report", RunReport, "report [FILE]      the support report: everything above, for every drive, as JSON", false},
    {"metrics", RunMetrics, "metrics [--textfile DIR]  every drive's health for Prometheus (DIR/kestrel.prom)", false},
    {"history", RunHistory, "history [DRIVE] [--since DATE] [--csv] [--db FILE]  the drives' health history", false},
};

int Usage() {
  std::fprintf(stderr,
               "usage: kestrel-cli [--machine NAME|FILE] [--os-version N] [--bus TEXT] [--buffered] "
               "[--json] COMMAND [ARGS]\n");
  for (const auto& command : kCommands) std::fprintf(stderr, "  %s\n", command.usage);
#ifdef KESTREL_SIMULATED
  std::fprintf(stderr, "--machine picks the simulated machine (default: demo)\n");
#endif
  std::fprintf(stderr, "--json prints what a command read as JSON, the pieces of the report\n");
  std::fprintf(stderr, "the route follows the drive's bus (--bus names another: USB or SAS take\n"
                       "SAT); --os-version below 6 takes the IDE route, --buffered the buffered\n"
                       "pass-through variants\n");
  return 2;
}

// An OS version code: decimal digits alone, 0 to 99 (the codes the system names).
bool ParseOsVersion(const std::string& text, int& code) {
  if (text.empty() || text.size() > 2) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  code = std::stoi(text);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CliArgs args(argv + 1, argv + argc);
  // --json may stand anywhere: "kestrel-cli smart --json PATH" reads as well as before.
  for (auto it = args.begin(); it != args.end();) {
    if (*it == "--json") {
      SetJsonOutput(true);
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  std::string machine = "demo";
  CliRouteOptions routeOptions;
  for (;;) {
    if (args.size() >= 2 && args[0] == "--machine") {
      machine = args[1];
    } else if (args.size() >= 2 && args[0] == "--os-version") {
      if (!ParseOsVersion(args[1], routeOptions.osVersion)) return Usage();
    } else if (args.size() >= 2 && args[0] == "--bus") {
      routeOptions.bus = args[1];
    } else if (!args.empty() && args[0] == "--buffered") {
      routeOptions.buffered = true;
      args.erase(args.begin());
      continue;
    } else {
      break;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  SetCliRouteOptions(routeOptions);
#ifdef KESTREL_SIMULATED
  try {
    sim::LoadMachine(machine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-cli: %s\n", e.what());
    return 2;
  }
#else
  if (machine != "demo") {
    std::fprintf(stderr, "kestrel-cli: --machine needs the simulated build\n");
    return 2;
  }
#endif
  if (args.empty() || args[0] == "--log") return RunScan(args);
  for (const auto& command : kCommands) {
    if (args[0] != command.name) continue;
    if (command.takesPath && args.size() != 2) {
      std::fprintf(stderr, "usage: kestrel-cli %s\n", command.usage);
      return 2;
    }
    return command.run(CliArgs(args.begin() + 1, args.end()));
  }
  return Usage();
}
