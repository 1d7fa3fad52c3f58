// Decoding of the self-test logs from pages written by hand at the standards' offsets: ATA
// log 06h (24-byte entries from byte 2, index at 508), extended log 07h (26-byte
// descriptors from byte 4, index word at 2, 19 a page), NVMe log 06h (20 results of 28
// bytes from byte 4), and S.M.A.R.T. READ DATA's self-test bytes.
#include <gtest/gtest.h>

#include <vector>

#include "disklib/device/SelfTestRecords.h"

namespace {

using Page = std::vector<uint8_t>;

// Writes the low `bytes` bytes of `value` little-endian from offset `at`, so Put(e, 2, 4660, 2)
// puts 0x34 at byte 2 and 0x12 at byte 3; the page must already reach at + bytes.
void Put(Page& page, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) page[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Sets the page's last byte so its 512 bytes from `start` sum to zero modulo 256: first 511 bytes
// summing to 0x2F give 0xD1, and a sum of 0 gives 0x100, which the cast turns to 0. `start` lets
// each 512-byte page of a longer buffer be sealed alone.
void Seal(Page& page, size_t start = 0) {
  uint8_t sum = 0;
  for (size_t i = start; i < start + 511; ++i) sum = static_cast<uint8_t>(sum + page[i]);
  page[start + 511] = static_cast<uint8_t>(0x100 - sum);
}

// An ATA log 06h page with entries at the given slots; `index` names the newest.
Page AtaLog(std::vector<std::pair<size_t, std::vector<uint8_t>>> entries, uint8_t index) {
  Page page(512, 0);
  page[0] = 1;
  // Slot s begins at byte 2 + 24 * s, so the last of the 21 slots (20) ends at byte 506, short of
  // the index at 508.
  for (auto& [slot, bytes] : entries) std::copy(bytes.begin(), bytes.end(), page.begin() + 2 + 24 * slot);
  page[508] = index;
  // Sealing comes last so the checksum also covers the index byte.
  Seal(page);
  return page;
}

// The status byte carries the result in its high nibble and the remaining work in tens of percent
// in its low nibble, as the tests below read it: 0x74 is result 7 with 40 % left.
std::vector<uint8_t> AtaEntry(uint8_t test, uint8_t status, uint16_t hours, uint32_t lba) {
  Page e(24, 0);
  e[0] = test;
  e[1] = status;
  Put(e, 2, hours, 2);
  e[4] = 0x11;  // checkpoint
  Put(e, 5, lba, 4);
  return e;
}

// All 16 values of the result nibble; the low nibble 3 must come back as 30 % remaining, and 4660
// hours as 0x1234 in bytes 2 and 3.
TEST(SelfTestDecode, AtaLogEveryStatusCode) {
  for (uint8_t code = 0; code < 16; ++code) {
    SCOPED_TRACE(static_cast<int>(code));
    // Index 1 names slot 0, so the index counts slots from one.
    const Page page = AtaLog({{0, AtaEntry(0x02, static_cast<uint8_t>(code << 4 | 3), 4660, 0x00ABCDEF)}}, 1);
    _SELF_TEST_LOG log;
    ASSERT_TRUE(DecodeAtaSelfTestLog(page.data(), page.size(), log));
    ASSERT_EQ(log.entries.size(), 1u);
    const _SELF_TEST_ENTRY& e = log.entries[0];
    EXPECT_EQ(e.test, 0x02);
    EXPECT_EQ(e.result, code);
    EXPECT_EQ(e.remainingPercent, 30);
    EXPECT_EQ(e.powerOnHours, 4660u);
    EXPECT_EQ(e.checkpoint, 0x11);
    // The failing LBA stands only beside a result in which the drive found a fault (3 to 8).
    const bool failure = code >= 3 && code <= 8;
    // The entry holds 0x00ABCDEF for every code, yet the decoder keeps it only for results 3 to 8
    // and reports zero otherwise.
    EXPECT_EQ(SelfTestResultIsFailure(SelfTestProtocol::Ata, code), failure);
    EXPECT_EQ(e.failingLbaValid, failure);
    EXPECT_EQ(e.failingLba, failure ? 0x00ABCDEFu : 0u);
    EXPECT_TRUE(log.checksumValid);
  }
  EXPECT_EQ(SelfTestResultText(SelfTestProtocol::Ata, 7), "Completed, the read element failed");
  EXPECT_EQ(SelfTestResultText(SelfTestProtocol::Ata, 2), "Interrupted by a reset or power loss");
}

TEST(SelfTestDecode, AtaLogRingNewestFirst) {
  // Three tests; the newest sits at slot 0 after the ring wrapped (index 1), the older ones
  // at the ring's end.
  const Page page = AtaLog({{19, AtaEntry(1, 0x00, 10, 0)},
                            {20, AtaEntry(2, 0x10, 11, 0)},
                            {0, AtaEntry(1, 0x74, 12, 0x1234)}},
                           1);
  _SELF_TEST_LOG log;
  ASSERT_TRUE(DecodeAtaSelfTestLog(page.data(), page.size(), log));
  ASSERT_EQ(log.entries.size(), 3u);
  // Decoding walks the ring backwards from the index: slot 0, then wraps to slot 20, then 19; the
  // all-zero slots 1 to 18 yield no entries.
  EXPECT_EQ(log.entries[0].powerOnHours, 12u);
  EXPECT_EQ(log.entries[0].failingLba, 0x1234u);
  // Status 0x74 gives result 7 and 4 tens of percent left.
  EXPECT_EQ(log.entries[0].remainingPercent, 40);
  EXPECT_EQ(log.entries[1].powerOnHours, 11u);
  EXPECT_EQ(log.entries[2].powerOnHours, 10u);
}

TEST(SelfTestDecode, AtaLogEdges) {
  _SELF_TEST_LOG log;
  // Filling the list first shows that a successful decode clears it and a failed one leaves it
  // alone.
  log.entries.resize(5);
  // Index 0 with no entries decodes, to an empty list.
  const Page empty = AtaLog({}, 0);
  ASSERT_TRUE(DecodeAtaSelfTestLog(empty.data(), empty.size(), log));
  EXPECT_TRUE(log.entries.empty());

  log.entries.resize(5);
  // Index 22 lies past the 21 slots, so the page is refused.
  const Page outside = AtaLog({{0, AtaEntry(1, 0, 1, 0)}}, 22);
  EXPECT_FALSE(DecodeAtaSelfTestLog(outside.data(), outside.size(), log));
  EXPECT_EQ(log.entries.size(), 5u) << "a page that does not decode leaves the record";
  const Page whole = AtaLog({{0, AtaEntry(1, 0, 1, 0)}}, 1);
  // One byte short of a page is refused, as is a null buffer below.
  EXPECT_FALSE(DecodeAtaSelfTestLog(whole.data(), 511, log));
  EXPECT_FALSE(DecodeAtaSelfTestLog(nullptr, 512, log));

  Page corrupt = whole;
  corrupt[3] ^= 0x40;  // status changed after the checksum was made
  // A wrong checksum is reported in checksumValid while the entries still decode; it does not fail
  // the call.
  ASSERT_TRUE(DecodeAtaSelfTestLog(corrupt.data(), corrupt.size(), log));
  EXPECT_FALSE(log.checksumValid);
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST(SelfTestDecode, AtaExtendedLogAcrossPages) {
  Page pages(1024, 0);
  pages[0] = 1;
  const auto put = [&](size_t slot, uint8_t status, uint16_t hours, uint64_t lba) {
    // Slot s lies on page s / 19 at byte 4 + 26 * (s % 19); slot 19 is thus byte 516, the first
    // descriptor of the second page.
    uint8_t* e = pages.data() + (slot / 19) * 512 + 4 + 26 * (slot % 19);
    e[0] = 0x02;
    e[1] = status;
    e[2] = static_cast<uint8_t>(hours);
    e[3] = static_cast<uint8_t>(hours >> 8);
    // Six bytes of LBA from byte 5 of the descriptor, so the 48-bit value fits whole.
    for (int i = 0; i < 6; ++i) e[5 + i] = static_cast<uint8_t>(lba >> (8 * i));
  };
  put(17, 0x00, 100, 0);
  put(18, 0x00, 101, 0);
  put(19, 0x70, 102, 0x123456789ABCull);  // page 1, descriptor 0: a 48-bit failing LBA
  // The index word sits only in the first page and counts from one, so 20 names slot 19.
  Put(pages, 2, 20, 2);                    // index 20: slot 19
  Seal(pages, 0);
  // Each 512-byte page carries its own checksum, so both are sealed.
  Seal(pages, 512);
  _SELF_TEST_LOG log;
  ASSERT_TRUE(DecodeAtaExtendedSelfTestLog(pages.data(), pages.size(), log));
  EXPECT_TRUE(log.extended);
  EXPECT_TRUE(log.checksumValid);
  ASSERT_EQ(log.entries.size(), 3u);
  // Newest first: slot 19, then 18 and 17 on the first page; status 0x70 is result 7, a failure,
  // so its LBA is kept.
  EXPECT_EQ(log.entries[0].failingLba, 0x123456789ABCull);
  EXPECT_TRUE(log.entries[0].failingLbaValid);
  EXPECT_EQ(log.entries[1].powerOnHours, 101u);
  EXPECT_EQ(log.entries[2].powerOnHours, 100u);

  Put(pages, 2, 39, 2);  // past 2 x 19 descriptors
  // A 500-byte buffer is shorter than one page and is refused as well.
  EXPECT_FALSE(DecodeAtaExtendedSelfTestLog(pages.data(), pages.size(), log));
  EXPECT_FALSE(DecodeAtaExtendedSelfTestLog(pages.data(), 500, log));
}

TEST(SelfTestDecode, AtaReadDataSelfTestBytes) {
  struct Case {
    const char* label;
    uint8_t capability, status, shortMinutes, extendedMinutes;
    uint16_t extendedWord;
    bool supported, running;
    int progress;
    uint16_t extended;
  } cases[] = {
      {"QEMU's bytes", 0x19, 0x00, 2, 0x36, 0, true, false, -1, 54},
      {"running, 70 % left", 0x11, 0xF7, 1, 30, 0, true, true, 30, 30},
      {"extended time in the word", 0x11, 0x00, 2, 0xFF, 1234, true, false, -1, 1234},
      {"no self-test bit", 0x01, 0xF7, 2, 30, 0, false, false, -1, 0},
      {"no off-line immediate bit", 0x10, 0x00, 2, 30, 0, false, false, -1, 0},
  };
  // The cases show the byte at 373 being replaced by the word when it is 0xFF, status 0xF7 read as
  // running with 70 % left (progress 30), and both capability bits 0x10 and 0x01 needed; without
  // them the status bits and times are ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Page page(512, 0);
    // READ DATA offsets: capability at 367, status at 363, short and extended minutes at 372 and
    // 373, and the extended-minutes word at 375 and 376.
    page[367] = c.capability;
    page[363] = c.status;
    page[372] = c.shortMinutes;
    page[373] = c.extendedMinutes;
    Put(page, 375, c.extendedWord, 2);
    _SELF_TEST_STATUS status;
    ASSERT_TRUE(DecodeAtaSelfTestStatus(page.data(), page.size(), status));
    EXPECT_EQ(status.supported, c.supported);
    EXPECT_EQ(status.running, c.running);
    EXPECT_EQ(status.progressPercent, c.progress);
    EXPECT_EQ(status.extendedMinutes, c.extended);
  }
  _SELF_TEST_STATUS status;
  // Filled with 0xFF so that only its length, short of the offsets read, can make it fail.
  Page shortPage(300, 0xFF);
  EXPECT_FALSE(DecodeAtaSelfTestStatus(shortPage.data(), shortPage.size(), status));
}

// An NVMe log page whose results are all unused.
Page NvmeLog() {
  // 564 bytes is a 4-byte header and 20 results of 28 bytes; a low nibble of 0x0F in a result's
  // first byte marks it unused.
  Page page(564, 0);
  for (size_t i = 0; i < 20; ++i) page[4 + 28 * i] = 0x0F;
  return page;
}

TEST(SelfTestDecode, NvmeLogEveryResultCode) {
  // Codes 0 to 14; 15 would mark the result unused.
  for (uint8_t code = 0; code < 15; ++code) {
    SCOPED_TRACE(static_cast<int>(code));
    Page page = NvmeLog();
    uint8_t* r = page.data() + 4;
    // The high nibble gives the test (2), the low nibble the result.
    r[0] = static_cast<uint8_t>(0x20 | code);  // extended test
    r[1] = 3;                                  // segment
    r[2] = 0x03;                               // namespace and failing LBA valid
    // Within a result: power-on hours as 8 bytes at 4, namespace as 4 bytes at 12, failing LBA as
    // 8 bytes at 16.
    Put(page, 4 + 4, 0x1122334455ull, 8);
    Put(page, 4 + 12, 1, 4);
    Put(page, 4 + 16, 0xFEDCBA9876ull, 8);
    _SELF_TEST_LOG log;
    _SELF_TEST_STATUS status;
    ASSERT_TRUE(DecodeNvmeSelfTestLog(page.data(), page.size(), log, status));
    ASSERT_EQ(log.entries.size(), 1u);
    const _SELF_TEST_ENTRY& e = log.entries[0];
    EXPECT_EQ(e.test, 2);
    EXPECT_EQ(e.result, code);
    EXPECT_EQ(e.powerOnHours, 0x1122334455ull);
    EXPECT_EQ(e.failingLba, 0xFEDCBA9876ull);
    EXPECT_EQ(e.namespaceId, 1u);
    EXPECT_EQ(e.segment, code == 7 ? 3 : -1) << "a segment is named by result 7 alone";
    // Only results 5 to 7 count as failures for NVMe.
    EXPECT_EQ(SelfTestResultIsFailure(SelfTestProtocol::Nvme, code), code >= 5 && code <= 7);
    EXPECT_FALSE(status.running);
  }
}

TEST(SelfTestDecode, NvmeLogValidityAndProgress) {
  Page page = NvmeLog();
  page[0] = 0x01;  // a short test runs
  page[1] = 0x2A;  // 42 % done
  uint8_t* r = page.data() + 4 + 28;  // the second result; the first is unused
  // Short test with result 0, in the second result slot.
  r[0] = 0x10;
  r[2] = 0x00;  // neither namespace nor LBA valid
  // The LBA is written but its valid flag is clear, so the decoder must report 0.
  Put(page, 4 + 28 + 16, 777, 8);
  _SELF_TEST_LOG log;
  _SELF_TEST_STATUS status;
  ASSERT_TRUE(DecodeNvmeSelfTestLog(page.data(), page.size(), log, status));
  EXPECT_TRUE(status.running);
  EXPECT_EQ(status.runningTest, 1);
  EXPECT_EQ(status.progressPercent, 42);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(log.entries[0].failingLbaValid);
  EXPECT_EQ(log.entries[0].failingLba, 0u);

  const Page empty = NvmeLog();
  // A page of unused results decodes to an empty list; one byte short of 564 is refused.
  ASSERT_TRUE(DecodeNvmeSelfTestLog(empty.data(), empty.size(), log, status));
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(DecodeNvmeSelfTestLog(empty.data(), 563, log, status));
}

}  // namespace
