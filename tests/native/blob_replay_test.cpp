// Pages of tests/blobs/ decoded offline. The expected values are written by hand from the
// ATA standard's field definitions (and the maker's EEPROM layout), so neither our
// simulator's encoder nor our decoder can vouch for itself here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "BlobPages.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/SmartAttribute.h"

namespace {

struct IdentifyExpected {
  const char* blob;
  std::vector<std::string> table;  // the identify table lines of the command log
  const char* vendorPart;
  const char* productPart;
  const char* additionalProductId;
  uint64_t max28, max48;
  uint8_t lba48, securitySupported82, securitySupported128, frozen, solidState;
  uint32_t capacityGB;
};

TEST(BlobReplay, IdentifyPages) {
  const IdentifyExpected cases[] = {
      {"QUORVAN_ZR-256T3A--T3A0C12.identify.hex",
       {"Serial Number     : QV23A0456781        ",
        "Firmware Revision : T3A0C12 ",
        "Model Number      : QUORVAN ZR-256T3A                       ",
        // Words 108-111 in the order the bytes are stored, as the log has always shown it.
        "  World Wide Name : 02508E53A140C3B2",
        "  28-bit Command Max Lba : 0x0FFFFFFF",
        "48-bit Command Supported : Yes",
        "  48-bit Command Max Lba : 0x000000001DCF32B0",
        "                Disk Qty : 256 GB"},
       "QUORVAN", "ZR-256T3A", "QVN00A12", 0x0FFFFFFF, 500118192, 1, 1, 1, 1, 1, 256},
      {"BRIGHTWATER--1.02.identify.hex",
       {"Serial Number     : ",  // right-aligned serial: byte 20 is a blank
        "Firmware Revision : 1.02    ",
        "Model Number      : BRIGHTWATER                             ",
        "  World Wide Name : 0000000000000000",
        "  28-bit Command Max Lba : 0x0950F8B0",
        "48-bit Command Supported : No",
        "  48-bit Command Max Lba : 0x0000000000000000",
        "                Disk Qty : 80 GB"},
       "BRIGHTWATER", "", "", 156301488, 0, 0, 0, 0, 0, 0, 80},
      // Captured from QEMU's AHCI disk, told model "QUORVAN ZR-128T3R", serial
      // "QV0123456789", version "SBFM61.2", wwn 0x5000c500a1b2c3d4, rotation rate 1 and
      // 250069680 sectors (tests/external/qemu-check.sh).
      {"QUORVAN_ZR-128T3R--SBFM61.2.identify.hex",
       {"Serial Number     : QV0123456789        ",
        "Firmware Revision : SBFM61.2",
        "Model Number      : QUORVAN ZR-128T3R                       ",
        "  World Wide Name : 005000C5B2A1D4C3",
        "  28-bit Command Max Lba : 0x0EE7C2B0",
        "48-bit Command Supported : Yes",
        "  48-bit Command Max Lba : 0x000000000EE7C2B0",
        "                Disk Qty : 128 GB"},
       "QUORVAN", "ZR-128T3R", "", 250069680, 250069680, 1, 0, 0, 0, 1, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blob);
    const test::BlobPage page = test::LoadBlobPage(c.blob);
    DiskDevice device;
    ASSERT_TRUE(device.EnsureReadBuffer(512));
    std::memcpy(device.ReadBuffer(), page.data(), page.size());
    CommandLog log;
    _IDENTIFY identify;
    ASSERT_EQ(device.IdentifyTable(log, identify), 1);
    std::vector<std::string> lines;
    for (const auto& line : log) lines.push_back(line.message);
    EXPECT_EQ(lines, c.table);
    EXPECT_EQ(identify.valid, 1);
    EXPECT_EQ(identify.vendorPart, c.vendorPart);
    EXPECT_EQ(identify.productPart, c.productPart);
    EXPECT_EQ(identify.additionalProductId, c.additionalProductId);
    EXPECT_EQ(identify.max28, c.max28);
    EXPECT_EQ(identify.max48, c.max48);
    EXPECT_EQ(identify.lba48Supported, c.lba48);
    EXPECT_EQ(identify.securitySupported82, c.securitySupported82);
    EXPECT_EQ(identify.securitySupported128, c.securitySupported128);
    EXPECT_EQ(identify.securityEnabled85, 0);
    EXPECT_EQ(identify.securityEnabled128, 0);
    EXPECT_EQ(identify.locked, 0);
    EXPECT_EQ(identify.frozen, c.frozen);
    EXPECT_EQ(identify.solidState, c.solidState);
    EXPECT_EQ(identify.capacityGB, c.capacityGB);
  }
}

struct AttributeExpected {
  uint8_t id;
  uint16_t flags;
  uint8_t current, worst;
  uint64_t raw48;
  bool hasThreshold;
  uint8_t threshold;
  int32_t status;
  const char* rawText;
};

// The data and threshold pages of `stem` decoded and joined, checked entry by entry.
std::vector<_SMART_ATTRIBUTE_DATA> ExpectSmartPages(const std::string& stem,
                                                    const std::vector<AttributeExpected>& expected) {
  const test::BlobPage data = test::LoadBlobPage(stem + ".smart.hex");
  const test::BlobPage thresholds = test::LoadBlobPage(stem + ".thresholds.hex");
  std::vector<_SMART_ATTRIBUTE_DATA> attributes = DecodeSmartPage(data.data(), SmartScaling{});
  JoinSmartThresholds(attributes, thresholds.data());
  EXPECT_EQ(attributes.size(), expected.size()) << "the table ends at the first empty entry";
  for (size_t i = 0; i < std::min(attributes.size(), expected.size()); ++i) {
    const auto& a = attributes[i];
    const AttributeExpected& e = expected[i];
    SCOPED_TRACE(a.id);
    EXPECT_EQ(a.idNumber, e.id);
    EXPECT_EQ(a.flagsWord, e.flags);
    EXPECT_EQ(a.current, e.current);
    EXPECT_EQ(a.worstValue, e.worst);
    EXPECT_EQ(a.raw48, e.raw48);
    EXPECT_EQ(a.hasThreshold, e.hasThreshold);
    EXPECT_EQ(a.thresholdValue, e.threshold);
    EXPECT_EQ(a.status, e.status);
    EXPECT_EQ(a.rawText, e.rawText);
    // The displayed normalized value is filled only where a threshold was found.
    EXPECT_EQ(a.normalized, e.hasThreshold ? e.current : 0);
  }
  return attributes;
}

TEST(BlobReplay, SmartAndThresholdPages) {
  const auto attributes = ExpectSmartPages(
      "QUORVAN_ZR-256T3A--T3A0C12",
      {
          {0x05, 0x0033, 100, 100, 0, true, 10, 1, "0           "},
          {0x09, 0x0032, 99, 98, 1234, true, 0, 1, "1234        "},
          {0xAD, 0x0032, 5, 5, 0x0A0B0C0D0E0F, true, 10, 2, "11042563100175"},
          {0xE1, 0x0032, 100, 100, 31, true, 0, 1, "992 MB      "},
          {0xE9, 0x0032, 100, 100, 253, false, 0, 1, "253         "},
          {0xC2, 0x0022, 70, 60, 0x00280023, true, 0, 1, "2621475     "},
      });
  ASSERT_EQ(attributes.size(), 6u);
  EXPECT_EQ(attributes[1].flags, "50");
  EXPECT_EQ(attributes[2].reservedText, "7");
  EXPECT_EQ(attributes[3].raw, 992);  // 31 units of 32 MB
  EXPECT_EQ(attributes[4].stateText, "Background GC/WL is in progress");
  EXPECT_EQ(attributes[5].raw48 & 0xFF, 35u) << "the temperature byte, read as a number";

  // Dump lines: "%.2s  %.40s  %.12s  %.10s  %.10s".
  EXPECT_EQ(SmartDumpLine(attributes[0]),
            "05  Reallocated Sector Count                  0             100          10");
  EXPECT_EQ(SmartDumpLine(attributes[2]),
            "AD  Average Program/Erase Count               110425631001  5            10");
  EXPECT_EQ(SmartDumpLine(attributes[4]),
            "E9  NAND GB written                           253           100         ");
}

// QEMU's emulated disk: its attribute and threshold tables as the guest read them.
TEST(BlobReplay, QemuSmartAndThresholdPages) {
  const auto attributes = ExpectSmartPages(
      "QUORVAN_ZR-128T3R--SBFM61.2",
      {
          {0x01, 0x0003, 100, 100, 0, true, 6, 1, "0           "},
          {0x03, 0x0003, 100, 100, 16, true, 0, 1, "16          "},
          {0x04, 0x0002, 100, 100, 100, true, 20, 1, "100         "},
          {0x05, 0x0003, 100, 100, 0, true, 36, 1, "0           "},
          {0x09, 0x0003, 100, 100, 1, true, 0, 1, "1           "},
          {0x0C, 0x0003, 100, 100, 0, true, 0, 1, "0           "},
          {0xBE, 0x0003, 69, 69, 0x1F1F001F, true, 50, 1, "522125343   "},
      });
  ASSERT_EQ(attributes.size(), 7u);
  EXPECT_EQ(attributes[6].raw48 & 0xFF, 31u) << "airflow temperature, degrees";
  EXPECT_EQ(SmartDumpLine(attributes[6]),
            "BE  Airflow Temperature                       522125343     69           50");
}

TEST(BlobReplay, EepromPage) {
  const test::BlobPage page = test::LoadBlobPage("QUORVAN_ZR-256T3A--T3A0C12.eeprom.hex");
  CommandLog log;
  std::string worldWideName, serial, pcba;
  ASSERT_EQ(DiskDevice::DecodeEEPROM(22, page.data(), log, worldWideName, serial, pcba), 1);
  EXPECT_EQ(worldWideName, "5002538E40A1B2C3");
  EXPECT_EQ(serial, "QV23A0456781");
  EXPECT_EQ(pcba, "PCB");

  SCOPED_TRACE("a hardware family without this layout");
  worldWideName = serial = pcba = "x";
  DiskDevice::DecodeEEPROM(40, page.data(), log, worldWideName, serial, pcba);
  EXPECT_EQ(worldWideName + serial + pcba, "");
}

TEST(BlobReplay, HardwareModelPage) {
  const test::BlobPage page = test::LoadBlobPage("QUORVAN_ZR-256T3A--T3A0C12.vendor.hex");
  DiskDevice device;
  CommandLog log;
  EXPECT_EQ(device.DecodeHardwareModelPage(page.data(), log), 2);  // the first family
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, "Hardware Model : TESSARIN  Version : 2.0  Hardware Code : 22");
  EXPECT_EQ(device.HardwareModel().modelName, "TESSARIN");
  EXPECT_EQ(device.HardwareModel().version, 2.0);
  EXPECT_EQ(device.HardwareModel().hardwareCode, 22);
  struct Pair {
    const char* name;
    const char* valueText;
    double value;
  } const expected[] = {
      {"AGING", "1.5", 1.5},        {"SUBTRACK", "4", 4},
      {"BLOCKNO", "2048", 2048},    {"1ST ECTABLESIZE", "64", 64},
      {"1ST VACTABLESIZE", "", 0},  {"USEBLOCKPAIRNO", "0", 0},
  };
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(expected[k].name);
    EXPECT_EQ(device.HardwarePairs()[k].name, expected[k].name);
    EXPECT_EQ(device.HardwarePairs()[k].valueText, expected[k].valueText);
    EXPECT_EQ(device.HardwarePairs()[k].value, expected[k].value);
  }
}

}  // namespace
