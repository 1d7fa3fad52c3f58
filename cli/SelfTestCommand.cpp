// selftest short|extended|abort|status|log PATH: the drive's own self-tests. The status and
// the log are read-only; short, extended and abort send the one command that starts or
// aborts a test (the drive runs it on its own: "status" shows its progress).
#include <cstdio>
#include <string>

#include "cli/CliCommands.h"
#include "disklib/device/DiskDevice.h"

namespace {

// Any protocol other than Ata is named NVMe.
const char* ProtocolName(SelfTestProtocol protocol) {
  return protocol == SelfTestProtocol::Ata ? "ATA" : "NVMe";
}

nlohmann::ordered_json ResultJson(SelfTestProtocol protocol, uint8_t result) {
  return {{"code", result},
          {"text", SelfTestResultText(protocol, result)},
          {"failed", SelfTestResultIsFailure(protocol, result)}};
}

// failingLba is null when the drive marked it invalid, and segment is null when negative, so 0
// stays a real LBA or segment.
nlohmann::ordered_json EntryJson(SelfTestProtocol protocol, const _SELF_TEST_ENTRY& e, size_t number) {
  using json = nlohmann::ordered_json;
  return {{"number", number},
          {"test", SelfTestName(protocol, e.test)},
          {"testCode", e.test},
          {"result", ResultJson(protocol, e.result)},
          {"remainingPercent", e.remainingPercent},
          {"powerOnHours", CounterJson(e.powerOnHours)},
          {"failingLba", e.failingLbaValid ? CounterJson(e.failingLba) : json(nullptr)},
          {"segment", e.segment >= 0 ? json(e.segment) : json(nullptr)}};
}

// Columns line up with the header written by SelfTestLogStep: number in 2, test name padded to 24,
// result to 46, remaining percent in 3, hours in 8. Longer texts push later columns right, and
// anything past 199 characters is cut by snprintf.
std::string EntryLine(SelfTestProtocol protocol, const _SELF_TEST_ENTRY& e, size_t number) {
  char line[200];
  const std::string lba = e.failingLbaValid ? std::to_string(e.failingLba) : "-";
  std::snprintf(line, sizeof line, "#%2zu  %-24s %-46s %3d %%  %8llu  %s", number,
                SelfTestName(protocol, e.test).c_str(), SelfTestResultText(protocol, e.result).c_str(),
                e.remainingPercent, static_cast<unsigned long long>(e.powerOnHours), lba.c_str());
  return line;
}

// One read's outcome: the device call's result, the status, the log when one came with it, and
// logRead saying whether that log can be used.
struct SelfTestRead {
  ResultCode result = Result::Pass;
  _SELF_TEST_STATUS status;
  _SELF_TEST_LOG log;
  bool logRead = false;
};

// The status, and for NVMe the log that carries it.
SelfTestRead ReadStatus(const std::string& path, CommandLog& log) {
  DiskDevice device;
  SelfTestRead read;
  // NVMe carries the status in its self-test log, so one call fills both. The log counts as read
  // on Pass and also on SelfTestNeedsNewerWindows, where the log still reads. ATA fills only the
  // status and leaves logRead false.
  if (CliDriveIsNvme(path)) {
    read.result = device.NvmeSelfTestStatus(path, log, CliNvmeSelfTestRoute(), read.status, read.log);
    read.logRead = read.result == Result::Pass || read.result == Result::SelfTestNeedsNewerWindows;
  } else {
    _COMMAND_ROUTE route = CliRouteFor(path);
    read.result = device.AtaSelfTestStatus(path, log, route, read.status);
  }
  return read;
}

}  // namespace

CliStep SelfTestStatusStep(const std::string& path) {
  CliStep step{"selftest status"};
  SelfTestRead read = ReadStatus(path, step.log);
  step.result = read.result;
  const _SELF_TEST_STATUS& s = read.status;
  // A drive without self-tests returns the read's result and log, with no lines and no values.
  if (!s.supported) return step;
  using json = nlohmann::ordered_json;
  const SelfTestProtocol protocol = s.protocol;
  // The last result: NVMe's newest log entry; ATA's status byte, with the log's newest entry
  // beside it when the status says the drive found a fault.
  bool hasLast = false;
  uint8_t last = 0;
  // NVMe: the front entry is treated as newest, and an empty log gives no last result.
  if (protocol == SelfTestProtocol::Nvme && !read.log.entries.empty()) {
    hasLast = true;
    last = read.log.entries.front().result;
  } else if (protocol == SelfTestProtocol::Ata && !s.running) {
    hasLast = true;
    last = s.lastStatus;
    if (SelfTestResultIsFailure(protocol, last)) {
      DiskDevice device;
      _COMMAND_ROUTE route = CliRouteFor(path);
      CommandLog logLog;
      // This log read only sets logRead. Its failure leaves step.result as the status read set it,
      // and its commands are appended after the status commands.
      read.logRead = device.AtaSelfTestLog(path, logLog, route, read.log) == Result::Pass;
      step.log.insert(step.log.end(), logLog.begin(), logLog.end());
    }
  }
  step.lines = {std::string("Self-tests : offered (") + ProtocolName(protocol) + ")",
                "Short test : about " + std::to_string(s.shortMinutes) + " minutes",
                "Extended test : about " + std::to_string(s.extendedMinutes) + " minutes",
                s.running ? "Running : yes, " + std::to_string(s.progressPercent) + " % done"
                          : std::string("Running : no")};
  json lastJson = nullptr;
  if (hasLast) {
    // ATA's status 0 also stands for a drive that has never run a test.
    const bool maybeNone = protocol == SelfTestProtocol::Ata && last == 0;
    step.lines.push_back("Last result : " + SelfTestResultText(protocol, last) +
                         (maybeNone ? " (or no test has run yet)" : ""));
    lastJson = ResultJson(protocol, last);
    // The log entry is shown only for a failing result: the front entry when the log was read and
    // has one, otherwise an explicit none, which is null in the JSON.
    if (SelfTestResultIsFailure(protocol, last)) {
      if (read.logRead && !read.log.entries.empty()) {
        step.lines.push_back("Last log entry : " + EntryLine(protocol, read.log.entries.front(), 1));
        lastJson["entry"] = EntryJson(protocol, read.log.entries.front(), 1);
      } else {
        step.lines.push_back("Last log entry : none (the drive's log holds no entry for it)");
        lastJson["entry"] = nullptr;
      }
    }
  }
  // progressPercent is null when no test runs; lastResult is null when there is no last result.
  step.values["selfTest"] = {{"protocol", ProtocolName(protocol)},
                             {"supported", s.supported},
                             {"running", s.running},
                             {"progressPercent", s.running ? json(s.progressPercent) : json(nullptr)},
                             {"shortMinutes", s.shortMinutes},
                             {"extendedMinutes", s.extendedMinutes},
                             {"lastResult", lastJson}};
  return step;
}

CliStep SelfTestLogStep(const std::string& path) {
  CliStep step{"selftest log"};
  DiskDevice device;
  _SELF_TEST_LOG log;
  if (CliDriveIsNvme(path)) {
    _SELF_TEST_STATUS status;
    // The NVMe log comes from the status call, whose status output is not used here.
    step.result = device.NvmeSelfTestStatus(path, step.log, CliNvmeSelfTestRoute(), status, log);
    // The log reads all the same where only the start needs a newer Windows.
    if (step.result == Result::SelfTestNeedsNewerWindows) step.result = Result::Pass;
    if (step.result != Result::Pass) return step;
  } else {
    _COMMAND_ROUTE route = CliRouteFor(path);
    step.result = device.AtaSelfTestLog(path, step.log, route, log);
    if (step.result != Result::Pass) return step;
  }
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  step.lines.push_back("Num  Test                     Result                                        Left     Hours  Failing LBA");
  // Entries are numbered from 1 in log order, so #1 is the front entry, which the status step
  // treats as newest.
  for (size_t i = 0; i < log.entries.size(); ++i) {
    step.lines.push_back(EntryLine(log.protocol, log.entries[i], i + 1));
    entries.push_back(EntryJson(log.protocol, log.entries[i], i + 1));
  }
  // An empty log still gets the header, then this line, and an empty entries array.
  if (log.entries.empty()) step.lines.push_back("No self-tests have been logged");
  // The JSON names the log page the entries came from: NVMe, ATA extended, or ATA.
  const char* source = log.protocol == SelfTestProtocol::Nvme ? "NVMe log 06h"
                       : log.extended                        ? "ATA extended log 07h"
                                                             : "ATA log 06h";
  step.values["selfTestLog"] = {{"protocol", ProtocolName(log.protocol)},
                                {"source", source},
                                {"checksumValid", log.checksumValid},
                                {"entries", entries}};
  return step;
}

// Short, extended and abort share this path; only kind selects the command, and name only labels
// the step.
CliStep SelfTestStartStep(const std::string& path, SelfTestKind kind, const std::string& name) {
  CliStep step{"selftest " + name};
  DiskDevice device;
  if (CliDriveIsNvme(path)) {
    step.result = device.NvmeSelfTestStart(path, "", step.log, CliNvmeSelfTestRoute(), kind);
  } else {
    _COMMAND_ROUTE route = CliRouteFor(path);
    step.result = device.AtaSelfTestStart(path, "", step.log, route, kind);
  }
  return step;
}

int RunSelfTest(const CliArgs& args) {
  const char* usage = "usage: kestrel-cli selftest short|extended|abort|status|log PATH\n";
  // Takes exactly an action and a path. Actions match case-sensitively, and an unknown one prints
  // the usage and exits 2, like a wrong argument count.
  if (args.size() != 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string& action = args[0];
  const std::string& path = args[1];
  // Each action runs one step, and PrintSteps supplies the exit code.
  if (action == "status") return PrintSteps({SelfTestStatusStep(path)}, false);
  if (action == "log") return PrintSteps({SelfTestLogStep(path)}, false);
  if (action == "short") return PrintSteps({SelfTestStartStep(path, SelfTestKind::Short, action)}, false);
  if (action == "extended")
    return PrintSteps({SelfTestStartStep(path, SelfTestKind::Extended, action)}, false);
  if (action == "abort") return PrintSteps({SelfTestStartStep(path, SelfTestKind::Abort, action)}, false);
  std::fputs(usage, stderr);
  return 2;
}
