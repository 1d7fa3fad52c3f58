// The simulated controller's Device Self-test log (page 06h), laid out as the NVMe base
// specification gives it: the running operation and its completion, then 20 results of 28
// bytes, the most recent first; unused results carry result Fh.
#include "platform/sim/NvmeController.h"

namespace sim {

namespace {

void PutLittle(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t ResultCode(SelfTestEnd end) {
  switch (end) {
    case SelfTestEnd::Passed: return 0x0;
    case SelfTestEnd::Aborted: return 0x1;      // by a Device Self-test command
    case SelfTestEnd::Interrupted: return 0x2;  // by a controller level reset
    case SelfTestEnd::Failed: return 0x7;       // a known segment failed
  }
  return 0x0;
}

constexpr uint8_t kFailedSegment = 2;
constexpr size_t kResults = 20;

}  // namespace

std::vector<uint8_t> NvmeController::SelfTestLogPage(double now) {
  std::vector<uint8_t> page(564, 0);
  page[0] = selfTest.RunningTest(now);
  page[1] = static_cast<uint8_t>(page[0] ? selfTest.PercentDone(now) : 0);
  const auto& history = selfTest.History(now);
  for (size_t i = 0; i < kResults; ++i) {
    uint8_t* r = page.data() + 4 + 28 * i;
    if (i >= history.size()) {
      r[0] = 0x0F;
      continue;
    }
    const SelfTestOutcome& o = history[history.size() - 1 - i];
    r[0] = static_cast<uint8_t>(o.test << 4 | ResultCode(o.end));
    PutLittle(r + 4, o.powerOnHours, 8);
    if (o.end == SelfTestEnd::Failed) {
      r[1] = kFailedSegment;
      r[2] = 0x03;  // namespace and failing LBA valid
      PutLittle(r + 12, 1, 4);
      PutLittle(r + 16, o.failingLba, 8);
    }
  }
  return page;
}

}  // namespace sim
