// Fixture parsing of a disk's "selfTest" member (the members are listed in SelfTestModel.h):
// the ATA drive's self-tests, or the NVMe controller's when the disk is an NVMe namespace.
#include "platform/sim/FixtureJson.h"
#include "platform/sim/Machine.h"
#include "platform/sim/MachineParts.h"

namespace sim {

using nlohmann::json;

namespace {

// IDENTIFY words 84 and 87, bit 5: the general purpose log feature set.
void AnnounceGeneralPurposeLog(std::array<uint8_t, 512>& identify) {
  identify[2 * 84] |= 0x20;
  identify[2 * 87] |= 0x20;
  if (identify[510] == 0xA5) SealIdentify(identify);
}

SelfTestEnd ParseSelfTestEnd(const std::string& end) {
  if (end == "passed") return SelfTestEnd::Passed;
  if (end == "failed") return SelfTestEnd::Failed;
  if (end == "aborted") return SelfTestEnd::Aborted;
  if (end == "interrupted") return SelfTestEnd::Interrupted;
  throw MemberError("end", "is \"passed\", \"failed\", \"aborted\" or \"interrupted\"");
}

SelfTestOutcome ParsePastTest(const json& past, uint64_t powerOnHours) {
  SelfTestOutcome outcome;
  const std::string test = Get<std::string>(past, "test", "short");
  if (test != "short" && test != "extended") throw MemberError("test", "is \"short\" or \"extended\"");
  outcome.test = test == "short" ? 1 : 2;
  outcome.end = ParseSelfTestEnd(Get<std::string>(past, "end", "passed"));
  outcome.remainingPercent = Get<int>(past, "remainingPercent", 0);
  if (outcome.remainingPercent < 0 || outcome.remainingPercent > 100)
    throw MemberError("remainingPercent", "is from 0 to 100");
  outcome.powerOnHours = Get<uint64_t>(past, "powerOnHours", powerOnHours);
  outcome.failingLba = Get<uint64_t>(past, "failingLba", 0);
  return outcome;
}

}  // namespace

void ParseSelfTest(const json& disk, DiskDeviceModel& model) {
  const json* j = Object(disk, "selfTest");
  if (!j) return;
  SelfTestModel& m = model.nvme.present ? model.nvme.selfTest : model.drive.selfTest;
  m.supported = true;
  m.shortSeconds = Get<double>(*j, "shortSeconds", m.shortSeconds);
  m.extendedSeconds = Get<double>(*j, "extendedSeconds", m.extendedSeconds);
  if (m.shortSeconds <= 0 || m.extendedSeconds <= 0)
    throw MemberError("selfTest", "has test times above zero");
  m.failing = j->contains("failLba");
  m.failLba = Get<uint64_t>(*j, "failLba", 0);
  m.failAt = Get<double>(*j, "failAt", m.failAt);
  if (m.failAt < 0 || m.failAt > 1) throw MemberError("failAt", "is a fraction from 0 to 1");
  m.powerOnHours = Get<uint64_t>(*j, "powerOnHours", m.powerOnHours);
  m.extendedLog = Get<bool>(*j, "extendedLog", false);
  m.realTime = Get<bool>(*j, "realTime", false);
  if (m.extendedLog && !model.nvme.present) AnnounceGeneralPurposeLog(model.drive.identify);
  for (const json& past : Array(*j, "past")) m.AddPast(ParsePastTest(past, m.powerOnHours));
}

void RunSelfTestsInRealTime(Machine& machine) {
  for (const auto& device : machine.devices) {
    if (auto* disk = dynamic_cast<DiskDeviceModel*>(device.get())) {
      disk->drive.selfTest.realTime = true;
      disk->nvme.selfTest.realTime = true;
    }
  }
}

}  // namespace sim
