// ATA: the parameter checks and the packing of the task files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SimFixture.h"
#include "disklib/device/AtaCommandTable.h"
#include "disklib/device/DiskDevice.h"

namespace {

struct CheckCase {
  const char* label;
  uint8_t command;
  uint16_t count;
  uint32_t in, out;
  ResultCode expected;
  const char* message;  // the red line, or nullptr when the command is sent
};

const CheckCase kChecks[] = {
    {"identify 512 in", 0xEC, 0, 512, 0, 1, nullptr},
    {"identify 1024 in", 0xEC, 0, 1024, 0, 4, "Parameter Error - Data Length Error [ IN(512) ]"},
    {"identify no lengths", 0xEC, 0, 0, 0, 4, "Parameter Error : Add IN()"},
    {"identify as out", 0xEC, 0, 0, 512, 4, "Parameter Error : OUT() -> IN()"},
    {"set password no lengths", 0xF1, 0, 0, 0, 4, "Parameter Error : Add OUT()"},
    {"set password as in", 0xF1, 0, 512, 0, 4, "Parameter Error : IN() -> OUT()"},
    {"set password 1024 out", 0xF1, 0, 0, 1024, 4,
     "Parameter Error - Data Length Error [ OUT(512) ]"},
    {"erase prepare with out", 0xF3, 0, 0, 512, 4, "Parameter Error : Delete OUT()"},
    {"erase prepare with in", 0xF3, 0, 512, 0, 4, "Parameter Error : Delete IN()"},
    {"read sectors count 0 wrong length", 0x20, 0, 512, 0, 4,
     "Parameter Error - Data Length Error [ IN(131072) ]"},
    {"read sectors ext count 0", 0x24, 0, 1024, 0, 4,
     "Parameter Error - Data Length Error [ IN(33554432) ]"},
    {"in wins over out", 0xEC, 0, 512, 4096, 1, nullptr},
};

TEST(AtaParameterChecks, Table) {
  test::UseOneDisk();
  for (const auto& c : kChecks) {
    SCOPED_TRACE(c.label);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    test::OpenDrive drive;
    const size_t before = sim::Current().Disk("d0")->drive.received.size();
    const ResultCode result =
        device.ATA(drive.handle, log, route, c.command, 0, c.count, 0, 0, 0, 0, c.in, c.out);
    const size_t sent = sim::Current().Disk("d0")->drive.received.size() - before;
    if (c.message) {
      EXPECT_EQ(result, c.expected);
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].message, c.message);
      EXPECT_EQ(log[0].colour, LogColour::Red);
      EXPECT_EQ(sent, 0u) << "a rejected command must not reach the drive";
    } else {
      EXPECT_EQ(result, c.expected) << test::LogText(log);
      EXPECT_EQ(sent, 1u);
    }
  }
}

// SMART (0xB0) has no fixed direction: the lengths decide how it goes out.
TEST(AtaParameterChecks, UnfixedDirectionFollowsTheLengths) {
  auto& machine = test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  device.ATA(drive.handle, log, route, 0xB0, 0xD0, 1, 0, 0x4F, 0xC2, 0xA0, 512, 0);
  device.ATA(drive.handle, log, route, 0xB0, 0xD8, 0, 0, 0x4F, 0xC2, 0xA0, 0, 0);
  const auto& received = machine.Disk("d0")->drive.received;
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].direction, sim::DataDirection::In);
  EXPECT_EQ(received[0].length, 512u);
  EXPECT_EQ(received[1].direction, sim::DataDirection::None);
  EXPECT_EQ(device.directRequest.AtaFlags, 0);
}

TEST(AtaCommandTable, ProtocolsOfUnfixedCommandsComeFromTheLengths) {
  EXPECT_EQ(ClassifyAtaCommand(0xB0, 0, 0, 0).direction, AtaDirection::NotFixed);
  EXPECT_EQ(ClassifyAtaCommand(0x60, 8, 0, 0).expectedLength, 4096);
  EXPECT_EQ(ClassifyAtaCommand(0x60, 0, 0, 0).expectedLength, 33554432);
  EXPECT_EQ(ClassifyAtaCommand(0x92, 0, 0x10, 0x01).expectedLength, 0x110 * 512);
  EXPECT_TRUE(IsAta48BitCommand(0x24));
  EXPECT_FALSE(IsAta48BitCommand(0x26));  // 48-bit in the standard, packed as 28-bit here
  EXPECT_TRUE(IsAtaDmaCommand(0xC8));
}

TEST(AtaPacking, FortyEightBitLbaIsSplitAcrossBothTaskFiles) {
  auto& machine = test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  // LBA 0x0000_1234_5678 as low 0x5678, mid 0x1234, high 0; count 0 means 65536 sectors.
  device.ATA(drive.handle, log, route, 0x24, 0, 0, 0x5678, 0x1234, 0, 0x40, 33554432, 0);
  const uint8_t current[8] = {0x00, 0x00, 0x78, 0x56, 0x34, 0x40, 0x24, 0};
  const uint8_t previous[8] = {0x00, 0x00, 0x12, 0x00, 0x00, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(device.currentTaskFile, current, 8));
  EXPECT_EQ(0, std::memcmp(device.previousTaskFile, previous, 8));
  EXPECT_EQ(device.directRequest.AtaFlags, ATA_FLAGS_DRDY_REQUIRED | ATA_FLAGS_DATA_IN |
                                               ATA_FLAGS_48BIT_COMMAND);
  ASSERT_EQ(machine.Disk("d0")->drive.received.size(), 1u);
  EXPECT_EQ(machine.Disk("d0")->drive.received[0].previous[2], 0x12);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].message, " In :");
  EXPECT_EQ(log[1].message,
            "   Previous : CMD=0x00,  FR=0x00, SC=0x00, SN=0x12, CL=0x00, CH=0x00, DEV=0x00");
  EXPECT_EQ(log[2].message,
            "    Current : CMD=0x24,  FR=0x00, SC=0x00, SN=0x78, CL=0x56, CH=0x34, DEV=0x40");
}

TEST(AtaPacking, TwentyEightBitCommandUsesLowBytesAndOneDumpLine) {
  test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  device.ATA(drive.handle, log, route, 0xEF, 0x1203, 0x4502, 0x11, 0x22, 0x33, 0xA0, 0, 0);
  const uint8_t current[8] = {0x03, 0x02, 0x11, 0x22, 0x33, 0xA0, 0xEF, 0};
  EXPECT_EQ(0, std::memcmp(device.currentTaskFile, current, 8));
  const uint8_t zero[8] = {};
  EXPECT_EQ(0, std::memcmp(device.previousTaskFile, zero, 8));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message,
            " In : CMD=0xef,  FR=0x03, SC=0x02, SN=0x11, CL=0x22, CH=0x33, DEV=0xa0");
  // SET FEATURES is unknown to the simulated drive, which aborts it like a real one.
  EXPECT_EQ(log[1].message,
            "Out : STS=0x51, ERR=0x04, SC=0x02, SN=0x11, CL=0x22, CH=0x33, DEV=0xa0");
}

TEST(AtaPacking, VendorCommandGetsDeviceBitSix) {
  test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  device.ATA(drive.handle, log, route, 0xFF, 0xFC, 1, 0, 0, 0, 0xA0, 0, 512);
  EXPECT_EQ(device.currentTaskFile[5], 0xE0);
  EXPECT_EQ(device.directRequest.AtaFlags, ATA_FLAGS_DRDY_REQUIRED | ATA_FLAGS_DATA_OUT);
}

}  // namespace
