// The drive's own self-tests as the ATA drive model answers them: EXECUTE OFF-LINE
// IMMEDIATE (S.M.A.R.T. subcommand D4h, the test number in LBA low), the self-test bytes
// of READ DATA, the self-test log 06h (S.M.A.R.T. READ LOG) and, on a drive with the
// general purpose log, the log directory and the extended self-test log 07h (READ LOG EXT),
// laid out as the ATA command set defines them.
#include <algorithm>
#include <cstring>

#include "platform/sim/AtaDrive.h"

namespace sim {

namespace {

using Page = std::array<uint8_t, 512>;

constexpr uint8_t kShort = 0x01, kExtended = 0x02, kOffLine = 0x00, kAbort = 0x7F;
constexpr size_t kLogEntries = 21, kExtendedEntries = 19;

void PutLittle(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t StatusCode(SelfTestEnd end) {
  switch (end) {
    case SelfTestEnd::Passed: return 0x0;
    case SelfTestEnd::Aborted: return 0x1;
    case SelfTestEnd::Interrupted: return 0x2;
    case SelfTestEnd::Failed: return 0x7;  // the read element failed
  }
  return 0x0;
}

uint8_t StatusByte(const SelfTestOutcome& outcome) {
  return static_cast<uint8_t>(StatusCode(outcome.end) << 4 | (outcome.remainingPercent / 10));
}

// One entry of either log: test number, status, life timestamp, the failing LBA in
// `lbaBytes` bytes after the checkpoint.
void PutEntry(uint8_t* e, const SelfTestOutcome& o, int lbaBytes) {
  e[0] = o.test;
  e[1] = StatusByte(o);
  PutLittle(e + 2, o.powerOnHours, 2);
  PutLittle(e + 5, o.end == SelfTestEnd::Failed ? o.failingLba : 0, lbaBytes);
}

// The entries in their ring: the k-th test at slot k modulo the ring's size; the index names
// the most recent one, from 1 (0: none).
template <typename PutEntry>
size_t FillRing(const std::vector<SelfTestOutcome>& history, size_t ring, PutEntry put) {
  const size_t first = history.size() > ring ? history.size() - ring : 0;
  for (size_t k = first; k < history.size(); ++k) put(k % ring, history[k]);
  return history.empty() ? 0 : (history.size() - 1) % ring + 1;
}

}  // namespace

void AtaDrive::PutSelfTestStatus(Page& page, double now) {
  page[367] |= 0x11;  // EXECUTE OFF-LINE IMMEDIATE and the self-tests
  const auto minutes = [](double seconds) { return static_cast<unsigned>((seconds + 59) / 60); };
  page[372] = static_cast<uint8_t>(std::min(minutes(selfTest.shortSeconds), 255u));
  const unsigned extended = minutes(selfTest.extendedSeconds);
  page[373] = static_cast<uint8_t>(extended >= 255 ? 255 : extended);
  if (extended >= 255) PutLittle(page.data() + 375, extended, 2);
  if (selfTest.Running(now)) {
    page[363] = static_cast<uint8_t>(0xF0 | (100 - selfTest.PercentDone(now) + 9) / 10);
  } else {
    const auto& history = selfTest.History(now);
    page[363] = history.empty() ? 0 : StatusByte(history.back());
  }
}

AtaOutcome AtaDrive::SelfTestCommand(const AtaRequest& request) {
  if (!selfTest.supported) return Abort(request);
  switch (request.current[2]) {
    case kShort:
    case kExtended:
      selfTest.Start(request.current[2], request.now);
      return Complete(request, 0);
    case kAbort:
      selfTest.Abort(request.now);
      return Complete(request, 0);
    case kOffLine:  // data collection, which keeps no self-test entry
      return Complete(request, 0);
    default:  // captive, conveyance and selective tests are not modelled
      return Abort(request);
  }
}

AtaOutcome AtaDrive::SmartReadLog(const AtaRequest& request) {
  if (!selfTest.supported || request.current[2] != 0x06 || request.current[1] != 1 ||
      request.direction != DataDirection::In || request.length < 512 || !request.data)
    return Abort(request);
  Page page{};
  page[0] = 0x01;  // revision 0001h
  page[508] = static_cast<uint8_t>(FillRing(
      selfTest.History(request.now), kLogEntries,
      [&](size_t slot, const SelfTestOutcome& o) { PutEntry(page.data() + 2 + 24 * slot, o, 4); }));
  SealSmartPage(page);
  std::memcpy(request.data, page.data(), page.size());
  return Complete(request, 512);
}

AtaOutcome AtaDrive::ReadLogExt(const AtaRequest& request) {
  const uint8_t address = request.current[2];
  const unsigned pageNumber = request.current[3] | request.previous[3] << 8;
  const unsigned count = request.current[1] | request.previous[1] << 8;
  if (!selfTest.extendedLog || count != 1 || pageNumber != 0 ||
      request.direction != DataDirection::In || request.length < 512 || !request.data)
    return Abort(request);
  Page page{};
  if (address == 0x00) {  // the directory: version 1, one page of log 07h
    page[0] = 0x01;
    page[2 * 0x07] = 0x01;
  } else if (address == 0x07) {
    page[0] = 0x01;
    const size_t index = FillRing(
        selfTest.History(request.now), kExtendedEntries,
        [&](size_t slot, const SelfTestOutcome& o) { PutEntry(page.data() + 4 + 26 * slot, o, 6); });
    PutLittle(page.data() + 2, index, 2);
    SealSmartPage(page);
  } else {
    return Abort(request);
  }
  std::memcpy(request.data, page.data(), page.size());
  return Complete(request, 512);
}

}  // namespace sim
