// The vendor-unique exchange on the simulated drive: what goes out, what comes back, and
// how the firmware name, link speed and reserved space are read from the answers.
#include <gtest/gtest.h>

#include <cstring>

#include "SimFixture.h"

namespace {

constexpr const char* kMakerDrive = R"("identify": {"model": "QUORVAN ZR-256T3A", "max48": 500118192},
  "vendor": {"firmwareName": "SVT3A0C1", "linkSpeed": 3, "reservedSpace": 97})";

TEST(VendorUnique, SendsTheBlockThenReadsTheAnswer) {
  auto& machine = test::UseOneDisk(kMakerDrive);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  std::memset(device.WriteBuffer(), 0x5C, 512);  // caller data that must survive
  EXPECT_EQ(device.VU(test::kDrive0, log, route, 512, 1, VendorCommand{0x0A, 0x07}), 1);
  EXPECT_TRUE(log.empty()) << test::LogText(log);
  const auto& received = machine.Disk("d0")->drive.received;
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].command, 0xFF);
  EXPECT_EQ(received[0].features, 0xFC);
  EXPECT_EQ(received[0].count, 1);
  EXPECT_EQ(received[0].device, 0x40);
  ASSERT_EQ(received[0].dataOut.size(), 512u);
  EXPECT_EQ(received[0].dataOut[0], 0x0A);
  EXPECT_EQ(received[0].dataOut[1], 0x07);
  EXPECT_EQ(received[0].dataOut[2], 0x00);
  EXPECT_EQ(received[1].features, 0xFD);
  EXPECT_EQ(received[1].direction, sim::DataDirection::In);
  EXPECT_EQ(received[1].length, 512u);
  EXPECT_EQ(device.WriteBuffer()[0], 0x5C);
  EXPECT_EQ(device.WriteBuffer()[511], 0x5C);
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

TEST(VendorUnique, ForeignDriveAbortsTheFirstCommandAndNothingElseIsSent) {
  auto& machine = test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  std::string name = "stale";
  EXPECT_EQ(device.ReadVendorFirmware(test::kDrive0, log, route, name), 40);
  EXPECT_EQ(name, "");
  EXPECT_EQ(machine.Disk("d0")->drive.received.size(), 1u);
  EXPECT_FALSE(log.empty());  // the failed command's register dumps stay
}

TEST(VendorUnique, UnopenablePathGivesTenWithoutALogLine) {
  test::UseOneDisk(kMakerDrive);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  EXPECT_EQ(device.VU("\\\\.\\PhysicalDrive9", log, route, 512, 1, VendorCommand{0x0A, 0x07}),
            10);
  EXPECT_TRUE(log.empty());
}

TEST(ReadVendorFirmware, NameIsCutAtTheFirstZeroOrHighByte) {
  struct Case { const char* label; std::string field; const char* expected; };
  const Case cases[] = {
      {"full eight characters", "SVT3A0C1", "SVT3A0C1"},
      {"shorter name", "SV12", "SV12"},
      {"byte above 0x7F", std::string("SVT3\xC3\xA9X1", 8), "SVT3"},
      {"empty field", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = test::UseOneDisk(kMakerDrive);
    machine.Disk("d0")->drive.vendor.answers[sim::kVendorFirmwareRequest] =
        sim::VendorFirmwarePage(c.field);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    std::string name;
    EXPECT_EQ(device.ReadVendorFirmware(test::kDrive0, log, route, name), 1);
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(device.GetVendorFirmware(), c.expected);
  }
}

TEST(ReadVendorFirmware, BrokenAnswersAreFailures) {
  struct Case { const char* label; const char* faults; ResultCode expected; };
  const Case cases[] = {
      {"answer never arrives", R"([{"kind":"no_data","command":255,"skip":1}])", 41},
      {"short answer", R"([{"kind":"short","command":255,"skip":1}])", 41},
      {"unplugged after the block", R"([{"kind":"unplug","command":255,"skip":1}])", 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::UseOneDisk(std::string(kMakerDrive) + R"(, "faults": )" + c.faults);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    std::string name = "stale";
    EXPECT_EQ(device.ReadVendorFirmware(test::kDrive0, log, route, name), c.expected);
    EXPECT_EQ(name, "");
    EXPECT_FALSE(log.empty());
  }
}

struct ValueCase {
  const char* label;
  uint32_t code;
  const char* magic;
  ResultCode expected;
  const char* line;
};

TEST(ReadSataSpeed, SpeedTextsAndHeaderCheck) {
  const ValueCase cases[] = {
      {"1.5 Gb/s", 1, "TsRn", 1, "SATA Link Speed : 1.5G"},
      {"3 Gb/s", 2, "TsRn", 1, "SATA Link Speed : 3G"},
      {"6 Gb/s", 3, "TsRn", 1, "SATA Link Speed : 6G"},
      {"unknown code still succeeds", 7, "TsRn", 1, "SATA Link Speed : Unknown"},
      {"wrong magic", 3, "TSRN", 0, "Command Header Error !"},
      {"no magic at all", 3, "", 0, "Command Header Error !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto& machine = test::UseOneDisk(kMakerDrive);
    machine.Disk("d0")->drive.vendor.answers[sim::kLinkSpeedRequest] =
        sim::VendorValuePage(c.code, c.magic);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    uint32_t speed = 0;
    EXPECT_EQ(device.ReadSataSpeed(test::kDrive0, log, route, speed), c.expected);
    EXPECT_EQ(speed, c.code);
    ASSERT_EQ(log.size(), 1u) << test::LogText(log);
    EXPECT_EQ(log[0].message, c.line);
    EXPECT_EQ(log[0].colour, c.expected == 1 ? LogColour::White : LogColour::Red);
  }
}

TEST(GetAvailableReservedSpace, PercentageLine) {
  test::UseOneDisk(kMakerDrive);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  uint32_t percentage = 0;
  EXPECT_EQ(device.GetAvailableReservedSpace(test::kDrive0, log, route, percentage), 1);
  EXPECT_EQ(percentage, 97u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, "Available Reserved Space : 97 %");
}

TEST(GetAvailableReservedSpace, DriveWithoutThePageFailsAtTheAnswer) {
  auto& machine = test::UseOneDisk(
      R"("identify": {"model": "QUORVAN ZR-256T3A"}, "vendor": {"firmwareName": "X"})");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  uint32_t percentage = 0;
  EXPECT_EQ(device.GetAvailableReservedSpace(test::kDrive0, log, route, percentage), 40);
  EXPECT_EQ(machine.Disk("d0")->drive.received.size(), 2u);
}

}  // namespace
