// S.M.A.R.T. commands, attribute decoding and the dump, on the simulated drive.
#include <gtest/gtest.h>

#include "SimFixture.h"

namespace {

// One data-page entry with the given ID, current value and raw value.
std::array<uint8_t, 12> Entry(uint8_t id, uint64_t raw, uint8_t current = 100) {
  // Lays out one 12-byte attribute entry: the ID in byte 0, flag byte 0x32 in byte 1, the current
  // value in bytes 3 and 4, the raw value in bytes 5 to 10, and zeros elsewhere.
  std::array<uint8_t, 12> entry{};
  entry[0] = id;
  entry[1] = 0x32;
  entry[3] = current;
  entry[4] = current;
  // Raw goes in low byte first. For example, 1234 (0x04D2) puts 0xD2 in byte 5 and 0x04 in byte 6,
  // and bits above the 48th are dropped.
  for (int b = 0; b < 6; ++b) entry[5 + b] = static_cast<uint8_t>(raw >> (8 * b));
  return entry;
}

// The expected numbers trace the scaling. E1 and F2 count 32 MB units: raw 31 gives 992 MB, and
// raw 32 gives 1024 MB, shown as 1.00 GB. F1 depends on the scaling's first two fields: 100000
// becomes 3200000 with 23, and 25000, 6250 or 3125 with 22 and 256, 128 or another value.
TEST(SmartAttributeDecode, ScaledCountersAndStates) {
  struct Case {
    const char* label;
    uint8_t id;
    uint64_t raw;
    SmartScaling scaling;
    const char* rawText;
    int64_t rawField;
    const char* state;
  };
  // The text column is padded to 12 characters. A raw value with all 48 bits set is shown as hex
  // and left unscaled, even for a scaled ID.
  const Case cases[] = {
      {"E1 below 1 GB", 0xE1, 31, {}, "992 MB      ", 992, ""},
      {"E1 at 1 GB", 0xE1, 32, {}, "1.00 GB     ", 1024, ""},
      {"E1 with a comma separator", 0xE1, 32, {-1, -1, 13, ','}, "1,00 GB     ", 1024, ""},
      {"F2 in TB", 0xF2, 32768, {}, "1.00 TB     ", 1048576, ""},
      {"F1 hardware 23", 0xF1, 100000, {23, 256, 13, '.'}, "3.05 TB     ", 3200000, ""},
      {"F1 hardware 22 class 256", 0xF1, 100000, {22, 256, 13, '.'}, "24.41 GB    ", 25000, ""},
      {"F1 hardware 22 class 128", 0xF1, 100000, {22, 128, 13, '.'}, "6.10 GB     ", 6250, ""},
      {"F1 hardware 22 other class", 0xF1, 100000, {22, -1, 13, '.'}, "3.05 GB     ", 3125, ""},
      {"F1 hardware 22 selector 8", 0xF1, 100000, {22, 256, 8, '.'}, "3.05 TB     ", 3200000, ""},
      {"E9 forced", 0xE9, 254, {}, "254         ", 254, "Forced GC/WL is in progess"},
      {"E9 background", 0xE9, 253, {}, "253         ", 253, "Background GC/WL is in progress"},
      {"E9 none", 0xE9, 255, {}, "255         ", 255, "No GC/WL is in progess"},
      {"E9 other value", 0xE9, 12, {}, "12          ", 12, ""},
      {"plain counter", 0x09, 1234, {}, "1234        ", 1234, ""},
      {"all 48 bits set", 0x09, 0xFFFFFFFFFFFF, {}, "FFFFFFFFFFFF", 0xFFFFFFFFFFFF, ""},
      {"all 48 bits set, scaled ID", 0xE1, 0xFFFFFFFFFFFF, {}, "FFFFFFFFFFFF", 0xFFFFFFFFFFFF,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto entry = Entry(c.id, c.raw);
    // Each entry is decoded on its own from the 12 bytes and the scaling, with no drive involved.
    const _SMART_ATTRIBUTE_DATA a = DecodeSmartEntry(entry.data(), c.scaling);
    EXPECT_EQ(a.rawText, c.rawText);
    EXPECT_EQ(a.raw, c.rawField);
    EXPECT_EQ(a.stateText, c.state);
  }
}

// The name table depends on the selector. An unknown selector falls back to the full table, and an
// ID the chosen table lacks gives a null pointer, not an empty string.
TEST(SmartAttributeDecode, NamesPerSelector) {
  struct Case { const char* label; uint8_t id; int32_t selector; const char* name; };
  const Case cases[] = {
      {"full table", 0xAD, 13, "Average Program/Erase Count"},
      {"unknown selector uses the full table", 0xE9, 99, "NAND GB written"},
      {"selector 26 names E9 differently", 0xE9, 26, "GC status"},
      {"selector 4 lacks F1", 0xF1, 4, nullptr},
      {"ID in no table", 0x42, 13, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const char* name = SmartAttributeName(c.id, c.selector);
    if (c.name) {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.name);
    } else {
      EXPECT_EQ(name, nullptr);
    }
  }
}

// Attribute 0xAD sits at 5 against a threshold of 10, so it is the one that trips. 0x42 is in no
// name table, so its row has an empty description.
constexpr const char* kSmartDrive = R"("identify": {"model": "QUORVAN ZR-256T3A"},
  "smart": {"attributes": [
    {"id": "0x09", "flags": "0x32", "current": 100, "raw": 1234, "threshold": 0},
    {"id": "0xAD", "flags": "0x32", "current": 5, "worst": 5, "raw": 3000, "threshold": 10},
    {"id": "0x42", "flags": 0, "current": 100, "raw": 7, "threshold": 0}]})";

const char* kRule = "=============================================================================";
const char* kHeader = "ID  Description                               Raw       Normalized  Threshold";

// Arguments 23, 256 and 13 are the same three numbers the decode cases pass as scaling, and a
// result of 1 means success.
TEST(GetSmartAttributeData, TableWithThresholdsAndStatus) {
  auto& machine = test::UseOneDisk(kSmartDrive);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  std::vector<_SMART_ATTRIBUTE_DATA> list;
  ASSERT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 1)
      << test::LogText(log);
  const std::vector<std::string> expected = {
      kRule,
      kHeader,
      kRule,
      "09  Power On Hours Count                      1234          100          0",
      "AD  Average Program/Erase Count               3000          5            10",
      "42                                            7             100          0",
      kRule,
  };
  ASSERT_EQ(log.size(), expected.size()) << test::LogText(log);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log[i].message, expected[i]);
    // The three opening lines and the closing rule are yellow, and every attribute row between
    // them is white.
    const bool rule = i < 3 || i + 1 == expected.size();
    EXPECT_EQ(log[i].colour, rule ? LogColour::Yellow : LogColour::White);
  }
  ASSERT_EQ(list.size(), 3u);
  // A threshold of 0 gives status 1 whatever the current value.
  EXPECT_EQ(list[0].status, 1);  // threshold 0 never trips
  EXPECT_EQ(list[1].status, 2);  // 5 below 10
  EXPECT_EQ(list[1].normalized, 5);
  EXPECT_EQ(list[1].threshold, 10);
  // The file's flags 0x32 appear as "50", the same value in decimal.
  EXPECT_EQ(list[1].flags, "50");
  EXPECT_EQ(list[2].description, "");
  const auto& received = machine.Disk("d0")->drive.received;
  // The drive sees enable (D8), read data (D0) and read thresholds (D1) in that order. The last
  // carries the ATA SMART signature 0x4F and 0xC2 in the LBA mid and high registers.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].features, 0xD8);
  EXPECT_EQ(received[1].features, 0xD0);
  EXPECT_EQ(received[2].features, 0xD1);
  EXPECT_EQ(received[2].lbaMid, 0x4F);
  EXPECT_EQ(received[2].lbaHigh, 0xC2);
}

// Each case rejects exactly one of the three SMART commands, and every rejection returns 40.
TEST(GetSmartAttributeData, RejectedCommands) {
  struct Case {
    const char* label;
    const char* rejects;
    size_t attributes;
    bool headerAtEnd;  // the failed-threshold dump: rule, header, rule and lines, no closing rule
  };
  const Case cases[] = {
      {"enable rejected", "[\"0xD8\"]", 0, false},
      {"read data rejected", "[\"0xD0\"]", 0, false},
      {"thresholds rejected", "[\"0xD1\"]", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string disk = kSmartDrive;
    // The rejects key is spliced in just before "attributes", inside the smart object of the drive
    // file.
    disk.insert(disk.find("\"attributes\""), std::string("\"rejects\": ") + c.rejects + ", ");
    test::UseOneDisk(disk);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    // The list starts with five entries, so the size check shows it is cleared or refilled, never
    // kept.
    std::vector<_SMART_ATTRIBUTE_DATA> list(5);
    EXPECT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 40);
    EXPECT_EQ(list.size(), c.attributes);
    if (c.headerAtEnd) {
      // The failed command's dumps, then rule, header, rule and one line per attribute.
      ASSERT_EQ(log.size(), 2u + 6u) << test::LogText(log);
      EXPECT_EQ(log[3].message, kHeader);
      EXPECT_NE(log.back().message, kRule);
      for (const auto& a : list) {
        // With no thresholds read, each attribute keeps status 1 and an empty threshold text.
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(a.thresholdText, "");
      }
    } else {
      EXPECT_FALSE(log.empty());  // the failed command's dumps stay
      EXPECT_EQ(test::LogText(log).find(kHeader), std::string::npos);
    }
  }
}

TEST(GetSmartAttributeData, MissingOrShortDataPageGivesAnEmptyList) {
  // Both faults give result 41, unlike the 40 for a rejection.
  for (const char* kind : {"no_data", "short"}) {
    SCOPED_TRACE(kind);
    // The enable command passes; the data page read goes wrong.
    test::UseOneDisk(std::string(kSmartDrive) + R"(, "faults": [{"kind": ")" + kind +
                     R"(", "command": 176, "skip": 1, "times": 1}])");
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    std::vector<_SMART_ATTRIBUTE_DATA> list;
    EXPECT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 41);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(log.empty());
  }
}

TEST(GetSmartAttributeData, EmptyTableGivesHeaderAndClosingRule) {
  test::UseOneDisk(R"("identify": {"model": "X"}, "smart": {})");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  std::vector<_SMART_ATTRIBUTE_DATA> list;
  // A smart block with no attributes still succeeds with result 1.
  EXPECT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 1);
  EXPECT_TRUE(list.empty());
  // The log holds the rule, header and rule, then the closing rule at once, with no rows between.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3].message, kRule);
}

TEST(GetSmartAttributeData, DriveWithoutSmartAndUnopenablePath) {
  // A drive loaded with no smart block returns 40, as a rejection does, while a path no device
  // answers returns 10.
  test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  std::vector<_SMART_ATTRIBUTE_DATA> list;
  EXPECT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 40);
  EXPECT_EQ(device.GetSmartAttributeData("\\\\.\\PhysicalDrive4", log, 23, 256, 13, list, route),
            10);
  // Neither failure leaves a handle open.
  EXPECT_EQ(sim::Current().OpenHandleCount(), 0u);
}

// The list the caller hands in still holds the attributes of a drive read before; a drive
// that does not open must not leave them standing as its own.
TEST(GetSmartAttributeData, DriveThatDoesNotOpenLeavesNoAttributes) {
  struct Case {
    const char* label;
    const char* faults;
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"no such device", "[]", "\\\\.\\PhysicalDrive4", 10},
      {"every open fails", R"([{"site": "open"}])", test::kDrive0, 10},
      {"the open raises", R"([{"site": "open", "kind": "throw"}])", test::kDrive0, 119},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::UseOneDisk(kSmartDrive);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    std::vector<_SMART_ATTRIBUTE_DATA> list;
    // The first read fills the list with three attributes from a healthy drive.
    ASSERT_EQ(device.GetSmartAttributeData(test::kDrive0, log, 23, 256, 13, list, route), 1);
    ASSERT_EQ(list.size(), 3u);
    // Loading the machine again with faults keeps the same DiskDevice, so only the machine changes
    // between the two reads.
    test::UseOneDisk(std::string(kSmartDrive) + R"(, "faults": )" + c.faults);
    // A raising open gives 119 rather than 10, yet all three cases must leave the list empty.
    EXPECT_EQ(device.GetSmartAttributeData(c.path, log, 23, 256, 13, list, route), c.result);
    EXPECT_TRUE(list.empty());
  }
}

}  // namespace
