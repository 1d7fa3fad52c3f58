// Self-test pages of any content and any length (S.M.A.R.T. READ DATA, the ATA self-test
// logs 06h and 07h, the log directory, the NVMe Device Self-test log), handed to the decoders
// exactly as they arrived (a heap copy of the input's own size, so that a read past the
// reply's end is caught).
#include <cstdlib>
#include <cstring>
#include <memory>

#include "disklib/device/SelfTestRecords.h"

namespace {

void CheckLog(const _SELF_TEST_LOG& log, size_t most) {
  if (log.entries.size() > most) std::abort();
  for (const _SELF_TEST_ENTRY& e : log.entries) {
    if (e.result > 15 || e.remainingPercent < 0 || e.remainingPercent > 150) std::abort();
    if (log.protocol == SelfTestProtocol::Ata && e.failingLbaValid &&
        !SelfTestResultIsFailure(SelfTestProtocol::Ata, e.result))
      std::abort();
    if (!e.failingLbaValid && e.failingLba != 0) std::abort();
    if (SelfTestResultText(log.protocol, e.result).empty() || SelfTestName(log.protocol, e.test).empty())
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> reply(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(reply.get(), data, size);

  _SELF_TEST_STATUS status;
  if (DecodeAtaSelfTestStatus(reply.get(), size, status) && status.running &&
      (status.progressPercent < 0 || status.progressPercent > 100))
    std::abort();
  _SELF_TEST_LOG log;
  if (DecodeAtaSelfTestLog(reply.get(), size, log)) CheckLog(log, SelfTestPages::kAtaEntries);
  if (DecodeAtaExtendedSelfTestLog(reply.get(), size, log))
    CheckLog(log, size / SelfTestPages::kAtaPage * SelfTestPages::kAtaExtendedPerPage);
  AtaLogPages(reply.get(), size, SelfTestPages::kAtaExtendedLog);
  if (DecodeNvmeSelfTestLog(reply.get(), size, log, status)) {
    CheckLog(log, SelfTestPages::kNvmeResults);
    if (status.running && (status.progressPercent < 0 || status.progressPercent > 127)) std::abort();
  }
  return 0;
}
