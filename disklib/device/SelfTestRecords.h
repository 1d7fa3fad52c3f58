// The drive's own self-tests, decoded: what the drive offers and is doing, and its log of
// past tests. One record shape for ATA (S.M.A.R.T. READ DATA, self-test logs 06h and 07h)
// and NVMe (Identify Controller, Device Self-test log 06h); the codes keep each standard's
// meaning, and the texts come from one table per standard (SelfTestTexts.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SelfTestProtocol { Ata, Nvme };
enum class SelfTestKind { Short, Extended, Abort };

// What the drive says of its self-tests.
struct _SELF_TEST_STATUS {
  SelfTestProtocol protocol = SelfTestProtocol::Ata;
  bool supported = false;         // short and extended tests (and their abort)
  bool running = false;
  uint8_t runningTest = 0;        // NVMe: the running test's code (1 short, 2 extended)
  int progressPercent = -1;       // done so far while running; -1 when not told
  uint8_t lastStatus = 0;         // ATA: the execution status nibble (bits 7:4 of byte 363)
  uint16_t shortMinutes = 0;      // estimated; 0 when not told (NVMe gives none: 2 at most)
  uint16_t extendedMinutes = 0;
};

// One past test, most recent first in a log.
struct _SELF_TEST_ENTRY {
  uint8_t test = 0;          // ATA: LBA low of the command (1 short, 2 extended, ...);
                             // NVMe: the self-test code (1 short, 2 extended, Eh vendor)
  uint8_t result = 0;        // ATA: status nibble 0-15; NVMe: result 0-15
  int remainingPercent = 0;  // ATA: what was left when it ended (0 for a completed test)
  uint64_t powerOnHours = 0;
  bool failingLbaValid = false;
  uint64_t failingLba = 0;
  uint8_t checkpoint = 0;     // ATA: the drive's own step number
  int segment = -1;           // NVMe: the failed segment, -1 when none is named
  bool namespaceValid = false;
  uint32_t namespaceId = 0;
};

struct _SELF_TEST_LOG {
  SelfTestProtocol protocol = SelfTestProtocol::Ata;
  bool extended = false;        // ATA: read from the extended log (07h)
  bool checksumValid = true;    // ATA: the page's checksum byte
  std::vector<_SELF_TEST_ENTRY> entries;
};

namespace SelfTestPages {
constexpr size_t kAtaPage = 512;
constexpr size_t kAtaEntries = 21;        // log 06h: 24-byte entries from byte 2
constexpr size_t kAtaExtendedPerPage = 19;  // log 07h: 26-byte descriptors from byte 4
constexpr size_t kNvmeLog = 564;          // log 06h: 4 bytes, then 20 results of 28 bytes
constexpr size_t kNvmeResults = 20;
constexpr uint8_t kNvmeLogId = 0x06;
constexpr uint8_t kAtaLogDirectory = 0x00, kAtaLog = 0x06, kAtaExtendedLog = 0x07;
}  // namespace SelfTestPages

// Decoders of outside bytes: each returns false, leaving the record as it was, when fewer
// bytes than the structure arrived or its index points outside it.
// ATA S.M.A.R.T. READ DATA (512 bytes): capability byte 367, status byte 363, the polling
// times at 372-376.
bool DecodeAtaSelfTestStatus(const uint8_t* page, size_t length, _SELF_TEST_STATUS& status);
bool DecodeAtaSelfTestLog(const uint8_t* page, size_t length, _SELF_TEST_LOG& log);
// `pages` whole 512-byte pages of log 07h, as READ LOG EXT returned them.
bool DecodeAtaExtendedSelfTestLog(const uint8_t* pages, size_t length, _SELF_TEST_LOG& log);
// Pages of log 07h that the general purpose log directory (READ LOG EXT 00h) lists.
size_t AtaLogPages(const uint8_t* directory, size_t length, uint8_t logAddress);
bool DecodeNvmeSelfTestLog(const uint8_t* page, size_t length, _SELF_TEST_LOG& log,
                           _SELF_TEST_STATUS& status);

// Texts (SelfTestTexts.cpp): the test's name and the result's words as the standards define
// them; "passed" is false for every result that says the drive found a fault.
std::string SelfTestName(SelfTestProtocol protocol, uint8_t test);
std::string SelfTestResultText(SelfTestProtocol protocol, uint8_t result);
bool SelfTestResultIsFailure(SelfTestProtocol protocol, uint8_t result);
