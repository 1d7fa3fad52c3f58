#include <gtest/gtest.h>

#include <cstdio>

#include "SimFixture.h"

namespace {

std::string Hex(const std::array<uint8_t, 512>& data) {
  std::string text;
  char byte[4];
  for (uint8_t b : data) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    text += byte;
  }
  return text;
}

// A machine whose drive answers exactly these identify bytes.
void UseIdentifyBytes(const std::array<uint8_t, 512>& data) {
  test::UseOneDisk(R"("identifyRaw": ")" + Hex(data) + "\"");
}

TEST(Identify, PrintsTheEightTableLines) {
  test::UseMachine(R"({"disks": [{"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"],
    "identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV23A0456781", "firmware": "T3A0C12",
                 "worldWideName": "5002538E40A1B2C3", "max28": "0x0FFFFFFF", "max48": 500118192}}]})");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1) << test::LogText(log);
  const std::vector<std::string> table = {
      "Serial Number     : QV23A0456781        ",
      "Firmware Revision : T3A0C12 ",
      "Model Number      : QUORVAN ZR-256T3A                       ",
      "  World Wide Name : 5002538E40A1B2C3",
      "  28-bit Command Max Lba : 0x0FFFFFFF",
      "48-bit Command Supported : Yes",
      "  48-bit Command Max Lba : 0x000000001DCF32B0",
      "                Disk Qty : 256 GB",
  };
  ASSERT_GE(log.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(log[log.size() - table.size() + i].message, table[i]);
    EXPECT_EQ(log[log.size() - table.size() + i].colour, LogColour::Aqua);
  }
  EXPECT_EQ(identify.valid, 1);
  EXPECT_EQ(identify.vendorPart, "QUORVAN");
  EXPECT_EQ(identify.productPart, "ZR-256T3A");
  EXPECT_EQ(identify.solidState, 1);
  EXPECT_EQ(device.GetModel(), identify.model);
}

struct DecodeCase {
  const char* label;
  sim::IdentifyParameters fields;
  const char* serial;
  const char* vendor;
  const char* product;
  uint32_t capacityGB;
};

sim::IdentifyParameters Fields(const char* model, const char* serial, uint32_t max28, uint64_t max48,
                       bool lba48) {
  sim::IdentifyParameters fields;
  fields.model = model;
  fields.serial = serial;
  fields.max28 = max28;
  fields.max48 = max48;
  fields.lba48 = lba48;
  return fields;
}

TEST(IdentifyTable, DecodesTextsAndCapacity) {
  const DecodeCase cases[] = {
      {"two words", Fields("QUORVAN ZR-128T3R", "AB12", 0, 250069680, true), "AB12                ",
       "QUORVAN", "ZR-128T3R", 128},
      {"one word padded", Fields("Halon", "S1X2", 0, 1000215216, true), "S1X2                ",
       "Halon", "", 512},
      {"serial right-aligned", Fields("X Y", "        000123456789", 0, 1000, true), "", "X", "Y", 0},
      {"48-bit maximum wins when supported", Fields("A B", "S9Z1", 0x0FFFFFFF, 1000, true),
       "S9Z1                ", "A", "B", 0},
      {"no 48-bit support", Fields("A B", "S9Z1", 0x0FFFFFFF, 5000000000ull, false),
       "S9Z1                ", "A", "B", 137},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UseIdentifyBytes(sim::BuildIdentify(c.fields));
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    _IDENTIFY identify;
    ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1) << test::LogText(log);
    EXPECT_EQ(identify.serialNumber, c.serial);
    EXPECT_EQ(identify.vendorPart, c.vendor);
    EXPECT_EQ(identify.productPart, c.product);
    EXPECT_EQ(identify.capacityGB, c.capacityGB);
    if (!*c.serial) {
      EXPECT_EQ(log[log.size() - 8].message, "Serial Number     : ");
    }
  }
}

TEST(IdentifyTable, SecurityBitsAndWorldWideName) {
  sim::IdentifyParameters fields = Fields("A B", "S", 0, 100, true);
  fields.securitySupported = fields.securityEnabled = fields.frozen = fields.levelMaximum = true;
  fields.worldWideName = "0123456789ABCDEF";
  UseIdentifyBytes(sim::BuildIdentify(fields));
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1);
  EXPECT_EQ(identify.securitySupported82, 1);
  EXPECT_EQ(identify.securitySupported128, 1);
  EXPECT_EQ(identify.securityEnabled85, 1);
  EXPECT_EQ(identify.securityEnabled128, 1);
  EXPECT_EQ(identify.frozen, 1);
  EXPECT_EQ(identify.locked, 0);
  EXPECT_EQ(identify.countExpired, 0);
  EXPECT_EQ(identify.securityLevelMaximum, 1);
  EXPECT_EQ(identify.worldWideName, "0123456789ABCDEF");
}

TEST(IdentifyTable, UnprintableModelBytesBecomeQuestionMarks) {
  sim::IdentifyParameters fields = Fields("AB", "S", 0, 100, true);
  auto data = sim::BuildIdentify(fields);
  data[54] = 0x07;  // second character of the model ("B" position)
  data[55] = 0xC3;  // first character
  sim::SealIdentify(data);
  UseIdentifyBytes(data);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1);
  EXPECT_EQ(identify.model.substr(0, 3), "?? ");
}

// The firmware revision reaches logs and terminals like the model: control and high-bit
// bytes become "?"; a zero byte still ends it.
TEST(IdentifyTable, UnprintableFirmwareBytesBecomeQuestionMarks) {
  sim::IdentifyParameters fields = Fields("AB", "S", 0, 100, true);
  fields.firmware = "T3A0C12";
  auto data = sim::BuildIdentify(fields);
  data[46] = 0x1B;  // second character
  data[49] = 0x9B;  // third character
  data[51] = 0x00;  // fifth character ends the text
  sim::SealIdentify(data);
  UseIdentifyBytes(data);
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  ASSERT_EQ(device.Identify(test::kDrive0, log, route, identify), 1);
  EXPECT_EQ(identify.firmwareRevision, "T??0");
  EXPECT_EQ(device.GetFirmwareRevision(), "T??0");
  EXPECT_EQ(log[log.size() - 7].message, "Firmware Revision : T??0");
}

TEST(Identify, RetriesLogErrorsFromTheSecondFailedAttempt) {
  auto& machine = test::UseOneDisk(R"("identify": {"model": "X"}, "faults": [{"kind":"no_data"}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  EXPECT_EQ(device.Identify(test::kDrive0, log, route, identify), 41);
  EXPECT_EQ(machine.Disk("d0")->drive.received.size(), 4u);
  std::vector<std::string> reports;
  for (const auto& line : log)
    if (line.colour != LogColour::White) reports.push_back(line.message);
  const std::string error = "IOCTL_ATA_PASS_THROUGH_DIRECT - Data Missing - Error Code = F504";
  const std::vector<std::string> expected = {
      "Identify Retry Count : 1", error, "", "Identify Retry Count : 2", error, "",
      "Identify Retry Count : 3", error, ""};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(identify.valid, 0);
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

TEST(Identify, SucceedsOnALaterAttempt) {
  auto& machine = test::UseOneDisk(R"("identify": {"model": "X"}, "faults": [{"kind":"no_data","times":2}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  EXPECT_EQ(device.Identify(test::kDrive0, log, route, identify), 1);
  EXPECT_EQ(machine.Disk("d0")->drive.received.size(), 3u);
  EXPECT_EQ(identify.valid, 1);
}

// Broken answers get a result and log lines, never a crash.
TEST(Identify, BadBytesFromTheDrive) {
  struct Case { const char* label; const char* faults; ResultCode expected; };
  const Case cases[] = {
      {"garbage", R"([{"kind":"garbage"}])", 1},   // passes the transport; decoded as it is
      {"all zeros", R"([{"kind":"zeros"}])", 1},   // no signature, no ERR: decoded as it is
      {"short transfer", R"([{"kind":"short"}])", 41},
      {"unplugged mid-command", R"([{"kind":"unplug"}])", 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::UseOneDisk(std::string(R"("identify": {"model": "X"}, "faults": )") + c.faults);
    DiskDevice device;
    CommandLog log;
    auto route = test::SataRoute();
    _IDENTIFY identify;
    const ResultCode result = device.Identify(test::kDrive0, log, route, identify);
    EXPECT_EQ(result, c.expected) << test::LogText(log);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(sim::Current().OpenHandleCount(), 0u);
  }
}

TEST(Identify, UnopenablePathGivesTheOpenLinesAndResultTen) {
  auto& machine = test::UseOneDisk();
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  const double start = machine.clock.Seconds();
  EXPECT_EQ(device.Identify("\\\\.\\PhysicalDrive7", log, route, identify), 10);
  EXPECT_EQ(log.size(), 6u);
  EXPECT_NEAR(machine.clock.Seconds() - start, 9.0, 0.5);  // three 3-second waits
}

}  // namespace

namespace {

// An exception inside an operation becomes result 119 and one red report line carrying the
// system's last error text, and the drive is closed again. (Unwinding may itself change the
// last error on Windows, so only the shape of the error text is pinned.)
TEST(Identify, ExceptionsAreReportedWithTheOperationPrefix) {
  auto& machine = test::UseOneDisk(
      R"("identify": {"model": "X"}, "faults": [{"site":"open","kind":"throw","error":5}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  EXPECT_EQ(device.Identify(test::kDrive0, log, route, identify), 119);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message,
            "DiskDevice-Identify(CreateFile) Exception Error : " + device.lastErrorText);
  EXPECT_EQ(device.lastErrorText.rfind("Error Code : <", 0), 0u);
  EXPECT_EQ(log[1].message, "Device Path : \\\\.\\PhysicalDrive0");
  for (const auto& line : log) EXPECT_EQ(line.colour, LogColour::Red);
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

// VU by path reports its own lines alone, and keeps the error text like every operation.
TEST(VU, ExceptionAtOpenStoresTheLastErrorText) {
  auto& machine = test::UseOneDisk(
      R"("identify": {"model": "X"}, "faults": [{"site":"open","kind":"throw","error":5}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  EXPECT_EQ(device.VU(test::kDrive0, log, route, 512, 1, VendorCommand{0x0A, 0x07}), 119);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, "DiskDevice-VU Exception Error");
  EXPECT_EQ(device.lastErrorText.rfind("Error Code : <", 0), 0u) << device.lastErrorText;
  EXPECT_EQ(device.exceptionReport.message, "DiskDevice-VU Exception Error");
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

// A control call that throws counts as a failed call of the route, not as an exception of
// the operation.
TEST(AtaDirectRoute, ThrowingControlCallIsAFailedCall) {
  test::UseOneDisk(R"("identify": {"model": "X"}, "faults": [{"site":"ioctl","kind":"throw","error":31}])");
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  test::OpenDrive drive;
  test::PoisonLastError();
  EXPECT_EQ(device.ATA(drive.handle, log, route, 0xEC, 0, 0, 0, 0, 0, 0, 512, 0), 39);
  EXPECT_EQ(log.back().message,
            "Error Code : <31> -- A device attached to the system is not functioning.");
}

}  // namespace
