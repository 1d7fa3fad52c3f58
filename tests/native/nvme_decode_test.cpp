// The NVMe decoders against pages written byte by byte from the NVMe base specification's
// field offsets (Identify Controller, Identify Namespace, SMART / Health Information log).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disklib/device/NvmeRecords.h"

namespace {

void Put(std::vector<uint8_t>& page, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) page[at++] = b;
}

void PutText(std::vector<uint8_t>& page, size_t at, size_t width, const char* text) {
  std::memset(page.data() + at, ' ', width);
  std::memcpy(page.data() + at, text, std::strlen(text));
}

TEST(NvmeDecode, ControllerFieldsAtTheirOffsets) {
  std::vector<uint8_t> page(4096, 0);
  Put(page, 0, {0x86, 0x80});                      // VID 8086h
  PutText(page, 4, 20, "SN-KESTREL-0042");         // SN, bytes 4..23
  PutText(page, 24, 40, "QUORVAN NV-1000Q4");      // MN, bytes 24..63
  PutText(page, 64, 8, "Q4N1001");                 // FR, bytes 64..71
  page[261] = 0x02;                                // LPA
  Put(page, 266, {0x5D, 0x01});                    // WCTEMP 349 K
  Put(page, 268, {0x6C, 0x01});                    // CCTEMP 364 K
  Put(page, 280, {0x00, 0x60, 0xDB, 0xE0, 0xE8});  // TNVMCAP 1 000 204 886 016
  Put(page, 516, {0x01, 0x00, 0x00, 0x00});        // NN 1
  _NVME_CONTROLLER c;
  ASSERT_TRUE(DecodeNvmeController(page.data(), page.size(), c));
  EXPECT_EQ(c.pciVendorId, 0x8086);
  EXPECT_EQ(c.serialNumber, "SN-KESTREL-0042");
  EXPECT_EQ(c.model, "QUORVAN NV-1000Q4");
  EXPECT_EQ(c.firmwareRevision, "Q4N1001");
  EXPECT_EQ(c.logPageAttributes, 0x02);
  EXPECT_EQ(c.warningTemperatureKelvin, 349);
  EXPECT_EQ(c.criticalTemperatureKelvin, 364);
  EXPECT_EQ(NvmeCounterText(c.totalCapacityBytes), "1000204886016");
  EXPECT_EQ(c.namespaceCount, 1u);
}

TEST(NvmeDecode, NamespaceSizeFromTheFormatInUse) {
  std::vector<uint8_t> page(4096, 0);
  Put(page, 0, {0xB0, 0x6D, 0x70, 0x74});  // NSZE 1 953 525 168 blocks
  Put(page, 8, {0xB0, 0x6D, 0x70, 0x74});  // NCAP
  Put(page, 16, {0x00, 0x10});             // NUSE 4096
  page[26] = 0x01;                         // FLBAS: format 1
  page[128 + 2] = 12;                      // LBAF0: 4096-byte blocks (not in use)
  page[132 + 2] = 9;                       // LBAF1: 512-byte blocks
  _NVME_NAMESPACE n;
  ASSERT_TRUE(DecodeNvmeNamespace(page.data(), page.size(), n));
  EXPECT_EQ(n.sizeBlocks, 1953525168u);
  EXPECT_EQ(n.capacityBlocks, 1953525168u);
  EXPECT_EQ(n.usedBlocks, 4096u);
  EXPECT_EQ(n.blockBytes, 512u);
  EXPECT_EQ(n.totalBytes, 1000204886016u);
}

// FLBAS carries the format index in bits 3:0 (low) and 6:5 (high); bit 4 (metadata at the
// end of the block) and bit 7 are not part of it. Every format has its own block size, so a
// wrong index shows as a wrong size.
TEST(NvmeDecode, FormatIndexTakesTheHighBitsOfFlbas) {
  struct Case {
    uint8_t flbas;
    uint32_t blockBytes;
  } cases[] = {
      {0x00, 1u << 9},           // format 0
      {0x0F, 1u << 24},          // format 15, the last one bits 3:0 reach
      {0x20, 1u << 25},          // format 16: bits 6:5 = 01, bits 3:0 = 0
      {0x31, 1u << 26},          // format 17 with bit 4 (extended metadata) set
      {0x6F, 1u << 12},          // format 63 (bits 6:5 = 11, bits 3:0 = 1111)
      {0x80 | 0x01, 1u << 10},   // bit 7 is not part of the index: format 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flbas));
    std::vector<uint8_t> page(4096, 0);
    Put(page, 0, {0x00, 0x10});  // NSZE 4096 blocks
    page[26] = c.flbas;
    // Format i: 2^(9 + i) bytes up to format 17, 4096 bytes past it.
    for (int i = 0; i < 64; ++i) page[128 + 4 * i + 2] = static_cast<uint8_t>(i <= 17 ? 9 + i : 12);
    _NVME_NAMESPACE n;
    ASSERT_TRUE(DecodeNvmeNamespace(page.data(), page.size(), n));
    EXPECT_EQ(n.blockBytes, c.blockBytes);
    EXPECT_EQ(n.totalBytes, uint64_t{4096} * c.blockBytes);
  }
}

TEST(NvmeDecode, HealthLogEveryField) {
  std::vector<uint8_t> page(512, 0);
  page[0] = 0x09;                                      // spare below threshold, read-only
  Put(page, 1, {0x3C, 0x01});                          // 316 K
  page[3] = 97;                                        // available spare
  page[4] = 10;                                        // threshold
  page[5] = 3;                                         // percentage used
  Put(page, 32, {0x10, 0x27});                         // data units read 10 000
  Put(page, 48, {0x20, 0x4E});                         // written 20 000
  Put(page, 64, {0x40, 0x42, 0x0F});                   // host reads 1 000 000
  Put(page, 80, {0x80, 0x84, 0x1E});                   // host writes 2 000 000
  Put(page, 96, {0x2C, 0x01});                         // busy 300 minutes
  Put(page, 112, {0x7B});                              // power cycles 123
  Put(page, 128, {0xD2, 0x04});                        // power-on hours 1234
  Put(page, 144, {0x07});                              // unsafe shutdowns 7
  Put(page, 160, {0x02});                              // media errors 2
  Put(page, 176, {0x0B});                              // error log entries 11
  Put(page, 192, {0x05, 0x00, 0x00, 0x00});            // warning temperature time 5
  Put(page, 196, {0x01, 0x00, 0x00, 0x00});            // critical temperature time 1
  Put(page, 200, {0x3A, 0x01});                        // sensor 1: 314 K
  Put(page, 202, {0x44, 0x01});                        // sensor 2: 324 K
  _NVME_HEALTH h;
  ASSERT_TRUE(DecodeNvmeHealth(page.data(), page.size(), h));
  EXPECT_EQ(h.criticalWarning, 0x09);
  EXPECT_EQ(h.temperatureKelvin, 316);
  EXPECT_EQ(NvmeCelsius(h.temperatureKelvin), 43);
  EXPECT_EQ(h.availableSpare, 97);
  EXPECT_EQ(h.spareThreshold, 10);
  EXPECT_EQ(h.percentageUsed, 3);
  EXPECT_EQ(NvmeCounterText(h.dataUnitsRead), "10000");
  EXPECT_EQ(NvmeCounterText(h.dataUnitsWritten), "20000");
  EXPECT_EQ(NvmeCounterText(h.hostReadCommands), "1000000");
  EXPECT_EQ(NvmeCounterText(h.hostWriteCommands), "2000000");
  EXPECT_EQ(NvmeCounterText(h.controllerBusyMinutes), "300");
  EXPECT_EQ(NvmeCounterText(h.powerCycles), "123");
  EXPECT_EQ(NvmeCounterText(h.powerOnHours), "1234");
  EXPECT_EQ(NvmeCounterText(h.unsafeShutdowns), "7");
  EXPECT_EQ(NvmeCounterText(h.mediaErrors), "2");
  EXPECT_EQ(NvmeCounterText(h.errorLogEntries), "11");
  EXPECT_EQ(h.warningTemperatureMinutes, 5u);
  EXPECT_EQ(h.criticalTemperatureMinutes, 1u);
  EXPECT_EQ(h.sensorKelvin[0], 314);
  EXPECT_EQ(h.sensorKelvin[1], 324);
  EXPECT_EQ(h.sensorKelvin[2], 0);
}

TEST(NvmeDecode, CountersUseAllSixteenBytes) {
  struct Case {
    std::vector<uint8_t> bytes;  // little-endian, from byte 0 of the field
    const char* decimal;
  } cases[] = {
      {{}, "0"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0x01}, "18446744073709551616"},
      {std::vector<uint8_t>(16, 0xFF), "340282366920938463463374607431768211455"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> page(512, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), page.begin() + 48);  // data units written
    _NVME_HEALTH h;
    ASSERT_TRUE(DecodeNvmeHealth(page.data(), page.size(), h));
    EXPECT_EQ(NvmeCounterText(h.dataUnitsWritten), c.decimal);
  }
}

TEST(NvmeDecode, ShortPagesAreRefusedAndLeaveTheRecord) {
  std::vector<uint8_t> page(4096, 0x41);
  _NVME_CONTROLLER c;
  c.model = "kept";
  EXPECT_FALSE(DecodeNvmeController(page.data(), 4095, c));
  EXPECT_EQ(c.model, "kept");
  _NVME_NAMESPACE n;
  n.sizeBlocks = 5;
  EXPECT_FALSE(DecodeNvmeNamespace(page.data(), 100, n));
  EXPECT_EQ(n.sizeBlocks, 5u);
  _NVME_HEALTH h;
  h.percentageUsed = 9;
  EXPECT_FALSE(DecodeNvmeHealth(page.data(), 511, h));
  EXPECT_FALSE(DecodeNvmeHealth(nullptr, 512, h));
  EXPECT_EQ(h.percentageUsed, 9);
}

}  // namespace
