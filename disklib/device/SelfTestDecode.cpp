// Decoders of the self-test pages, from the field layouts of the ATA command set (S.M.A.R.T.
// READ DATA, the self-test log 06h and the extended self-test log 07h) and the NVMe base
// specification (Device Self-test log page 06h). Little-endian fields are read byte by byte.
#include <algorithm>
#include <cstring>

#include "disklib/device/SelfTestRecords.h"

namespace {

uint64_t Little(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

bool AllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

bool ChecksumValid(const uint8_t* page) {
  uint8_t sum = 0;
  for (size_t i = 0; i < SelfTestPages::kAtaPage; ++i) sum = static_cast<uint8_t>(sum + page[i]);
  return sum == 0;
}

// Test number, execution status and life timestamp open both ATA entry layouts; the failing
// LBA follows the checkpoint in `lbaBytes` bytes (all ones: none recorded).
_SELF_TEST_ENTRY AtaEntry(const uint8_t* e, int lbaBytes) {
  _SELF_TEST_ENTRY entry;
  entry.test = e[0];
  entry.result = e[1] >> 4;
  entry.remainingPercent = (e[1] & 0x0F) * 10;
  entry.powerOnHours = Little(e + 2, 2);
  entry.checkpoint = e[4];
  const uint64_t lba = Little(e + 5, lbaBytes);
  const uint64_t none = lbaBytes == 4 ? 0xFFFFFFFFull : 0xFFFFFFFFFFFFull;
  entry.failingLbaValid = SelfTestResultIsFailure(SelfTestProtocol::Ata, entry.result) && lba != none;
  entry.failingLba = entry.failingLbaValid ? lba : 0;
  return entry;
}

}  // namespace

bool DecodeAtaSelfTestStatus(const uint8_t* page, size_t length, _SELF_TEST_STATUS& status) {
  if (!page || length < SelfTestPages::kAtaPage) return false;
  _SELF_TEST_STATUS s;
  s.protocol = SelfTestProtocol::Ata;
  // Byte 367: bit 0 EXECUTE OFF-LINE IMMEDIATE, bit 4 the short and extended self-tests.
  s.supported = (page[367] & 0x01) != 0 && (page[367] & 0x10) != 0;
  s.lastStatus = page[363] >> 4;
  s.running = s.supported && s.lastStatus == 0x0F;
  // The low nibble counts the tens of percent still to run (more than 10 is out of range).
  if (s.running) s.progressPercent = std::max(0, 100 - 10 * (page[363] & 0x0F));
  if (s.supported) {
    s.shortMinutes = page[372];
    // FFh: the extended time does not fit the byte and stands in the word at 375.
    s.extendedMinutes = page[373] == 0xFF ? static_cast<uint16_t>(Little(page + 375, 2)) : page[373];
  }
  status = s;
  return true;
}

bool DecodeAtaSelfTestLog(const uint8_t* page, size_t length, _SELF_TEST_LOG& log) {
  using SelfTestPages::kAtaEntries;
  if (!page || length < SelfTestPages::kAtaPage) return false;
  const size_t index = page[508];  // the most recent entry, 1 to 21; 0 when none
  if (index > kAtaEntries) return false;
  _SELF_TEST_LOG decoded;
  decoded.protocol = SelfTestProtocol::Ata;
  decoded.checksumValid = ChecksumValid(page);
  for (size_t n = 0; index > 0 && n < kAtaEntries; ++n) {
    const size_t slot = (index - 1 + kAtaEntries - n) % kAtaEntries;
    const uint8_t* e = page + 2 + 24 * slot;
    if (AllZero(e, 24)) continue;
    decoded.entries.push_back(AtaEntry(e, 4));
  }
  log = decoded;
  return true;
}

bool DecodeAtaExtendedSelfTestLog(const uint8_t* pages, size_t length, _SELF_TEST_LOG& log) {
  using SelfTestPages::kAtaExtendedPerPage;
  using SelfTestPages::kAtaPage;
  if (!pages || length < kAtaPage) return false;
  const size_t pageCount = length / kAtaPage;
  const size_t slots = pageCount * kAtaExtendedPerPage;
  const size_t index = Little(pages + 2, 2);  // 1-based over all pages; 0 when none
  if (index > slots) return false;
  _SELF_TEST_LOG decoded;
  decoded.protocol = SelfTestProtocol::Ata;
  decoded.extended = true;
  for (size_t p = 0; p < pageCount; ++p)
    decoded.checksumValid = decoded.checksumValid && ChecksumValid(pages + p * kAtaPage);
  for (size_t n = 0; index > 0 && n < slots; ++n) {
    const size_t slot = (index - 1 + slots - n) % slots;
    const uint8_t* e = pages + (slot / kAtaExtendedPerPage) * kAtaPage + 4 +
                       26 * (slot % kAtaExtendedPerPage);
    if (AllZero(e, 26)) continue;
    decoded.entries.push_back(AtaEntry(e, 6));
  }
  log = decoded;
  return true;
}

size_t AtaLogPages(const uint8_t* directory, size_t length, uint8_t logAddress) {
  if (!directory || length < SelfTestPages::kAtaPage) return 0;
  return static_cast<size_t>(Little(directory + 2 * logAddress, 2));
}

bool DecodeNvmeSelfTestLog(const uint8_t* page, size_t length, _SELF_TEST_LOG& log,
                           _SELF_TEST_STATUS& status) {
  if (!page || length < SelfTestPages::kNvmeLog) return false;
  _SELF_TEST_LOG decoded;
  decoded.protocol = SelfTestProtocol::Nvme;
  for (size_t i = 0; i < SelfTestPages::kNvmeResults; ++i) {
    const uint8_t* r = page + 4 + 28 * i;
    _SELF_TEST_ENTRY entry;
    entry.result = r[0] & 0x0F;
    if (entry.result == 0x0F) continue;  // the entry holds no result
    entry.test = r[0] >> 4;
    // The segment is named only by a result of 7h (the first failed segment is known).
    if (entry.result == 0x07) entry.segment = r[1];
    const uint8_t valid = r[2];
    entry.powerOnHours = Little(r + 4, 8);
    entry.namespaceValid = (valid & 0x01) != 0;
    entry.namespaceId = entry.namespaceValid ? static_cast<uint32_t>(Little(r + 12, 4)) : 0;
    entry.failingLbaValid = (valid & 0x02) != 0;
    entry.failingLba = entry.failingLbaValid ? Little(r + 16, 8) : 0;
    decoded.entries.push_back(entry);
  }
  status.protocol = SelfTestProtocol::Nvme;
  status.runningTest = page[0] & 0x0F;
  status.running = status.runningTest != 0;
  status.progressPercent = status.running ? (page[1] & 0x7F) : -1;
  log = decoded;
  return true;
}
