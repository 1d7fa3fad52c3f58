// NVMe pages through the simulated storage stack: the scan lists NVMe disks from their
// identify page, and every failure of the protocol-specific query has its result code and
// its log lines.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/DriveTexts.h"
#include "platform/sim/Machine.h"
#include "tests/native/ScanFixture.h"

namespace {

constexpr const char* kMakersDrive = "\\\\.\\PhysicalDrive0";

bool LogHas(const CommandLog& log, const std::string& part) {
  for (const auto& line : log)
    if (line.message.find(part) != std::string::npos) return true;
  return false;
}

TEST(NvmeScan, ListsNvmeDisksFromTheirIdentifyPage) {
  const auto drives = test::ScanMachine("edge-nvme");
  ASSERT_EQ(drives.size(), 3u);
  const _HARD_DRIVE& makers = test::DriveWithPath(drives, "QUORVAN_NV-1000");
  EXPECT_EQ(makers.BusName, "NVMe");
  EXPECT_EQ(makers.Model, "QUORVAN NV-1000Q4");
  EXPECT_EQ(makers.SerialNumber, "QV24N1000A17");
  EXPECT_EQ(makers.Nvme.warningTemperatureKelvin, 353);
  EXPECT_EQ(makers.IsSolidState, 1);
  EXPECT_EQ(makers.CapacityBytes, 1000204886016u / (255 * 63 * 512) * (255 * 63 * 512));
  EXPECT_EQ(DriveListText(makers), "NVMe - QUORVAN NV-1000Q4 Q4N1A03 [C:]");
  EXPECT_EQ(makers.Title, "1-0-0-0 : QUORVAN NV-1000Q4 - Q4N1A03 [NVMe]");
  // No ATA command reached the NVMe disk.
  for (const auto& entry : sim::Current().journal)
    EXPECT_EQ(entry.event.find("control code not supported"), std::string::npos) << entry.event;
}

TEST(NvmeScan, AnNvmeDiskOnTheNvmeMiniportKeepsItsBus) {
  // The miniport's adapter class is SCSIAdapter: the bus must not turn into SAS.
  const auto drives = test::ScanMachine("edge-nvme");
  for (const auto& drive : drives) EXPECT_EQ(drive.BusName, "NVMe") << drive.DevicePath;
}

TEST(NvmeQuery, HealthLogOfTheMakersDrive) {
  sim::LoadMachine("edge-nvme");
  DiskDevice device;
  CommandLog log;
  _NVME_HEALTH health;
  ASSERT_EQ(device.NvmeHealthLog(kMakersDrive, log, health), Result::Pass);
  EXPECT_EQ(health.temperatureKelvin, 314);
  EXPECT_EQ(health.percentageUsed, 3);
  EXPECT_EQ(NvmeCounterText(health.dataUnitsWritten), "3120988");
  EXPECT_EQ(NvmeCounterText(health.powerOnHours), "2210");
  EXPECT_EQ(health.sensorKelvin[1], 322);
  _NVME_NAMESPACE space;
  ASSERT_EQ(device.NvmeIdentifyNamespace(kMakersDrive, log, space), Result::Pass);
  EXPECT_EQ(space.totalBytes, 1000204886016u);
  EXPECT_EQ(space.namespaceId, 1u);
}

// Sets the makers' drive of edge-nvme up with `faults` (and the system's major version).
void LoadWith(const char* faults, uint32_t major = 10) {
  sim::LoadMachine("edge-nvme");
  sim::Machine& machine = sim::Current();
  machine.system.version.major = major;
  if (*faults) {
    const std::string text = std::string(R"({"deviceTree": [], "disks": [{"id": "x", "paths": ["y"], "faults": )") + faults + "}]}";
    auto parsed = sim::ParseMachine(text);
    machine.Disk("makers")->faults = parsed->Disk("x")->faults;
  }
}

TEST(NvmeQuery, FailuresHaveTheirCodesAndLogs) {
  struct Case {
    const char* label;
    const char* faults;
    uint32_t major;
    const char* path;
    ResultCode expected;
    const char* logged;
  } cases[] = {
      {"Windows 8.1 knows no protocol-specific query", "", 6, kMakersDrive,
       Result::NvmeQueryFailed, "(error 50)"},
      {"the control call fails", R"([{"site": "ioctl", "kind": "fail", "error": 1117}])", 10,
       kMakersDrive, Result::NvmeQueryFailed, "(error 1117)"},
      {"the controller rejects the command", R"([{"command": 2, "kind": "reject"}])", 10,
       kMakersDrive, Result::NvmeLogNotSupported, "(error 1)"},
      {"half the page arrives", R"([{"command": 2, "kind": "short"}])", 10, kMakersDrive,
       Result::NvmeReplyTooShort, "data length 256 of 512"},
      {"a controller without the log", "", 10, "\\\\.\\PhysicalDrive2",
       Result::NvmeLogNotSupported, "NVMe Log Page Not Supported - Error Code = E103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoadWith(c.faults, c.major);
    DiskDevice device;
    CommandLog log;
    _NVME_HEALTH health;
    health.percentageUsed = 77;
    EXPECT_EQ(device.NvmeHealthLog(c.path, log, health), c.expected);
    EXPECT_EQ(health.percentageUsed, 77) << "a failed read leaves the record";
    EXPECT_TRUE(LogHas(log, c.logged));
  }
}

TEST(NvmeQuery, IdentifyFailuresAreNeverSuccess) {
  LoadWith(R"([{"command": 6, "kind": "short"}])");
  DiskDevice device;
  CommandLog log;
  _NVME_CONTROLLER controller;
  EXPECT_EQ(device.NvmeIdentifyController(kMakersDrive, log, controller),
            Result::NvmeReplyTooShort);
  EXPECT_TRUE(controller.model.empty());
  LoadWith("", 6);
  EXPECT_EQ(device.NvmeIdentifyController(kMakersDrive, log, controller),
            Result::NvmeQueryFailed);
}

// A disk that is the controller's second namespace (LUN 1 on the NVMe driver's adapter) is
// asked for its own namespace's page, and the record says which one it is.
TEST(NvmeQuery, IdentifyNamespaceAsksForTheDisksOwnNamespace) {
  nlohmann::json machine = nlohmann::json::parse(*sim::EmbeddedMachine("edge-nvme"));
  machine["disks"][0]["storage"]["scsiAddress"]["lun"] = 1;
  machine["disks"][0]["nvme"]["namespaceBlocks"] = 2048;
  sim::SetCurrent(sim::ParseMachine(machine.dump()));
  DiskDevice device;
  CommandLog log;
  _NVME_NAMESPACE space;
  ASSERT_EQ(device.NvmeIdentifyNamespace(kMakersDrive, log, space), Result::Pass);
  EXPECT_EQ(space.namespaceId, 2u);
  EXPECT_EQ(space.sizeBlocks, 2048u);
}

// The reply's descriptor must give its own size as Version and at least that as Size, as
// the storage stack documents it; a reply laid out otherwise is refused, not decoded.
TEST(NvmeQuery, ReplyWithAnotherDescriptorIsRefused) {
  for (const int command : {6, 2}) {
    SCOPED_TRACE(command);
    LoadWith((R"([{"command": )" + std::to_string(command) + R"(, "kind": "bad_header"}])").c_str());
    DiskDevice device;
    CommandLog log;
    _NVME_CONTROLLER controller;
    _NVME_HEALTH health;
    health.percentageUsed = 77;
    const ResultCode result = command == 6 ? device.NvmeIdentifyController(kMakersDrive, log, controller)
                                           : device.NvmeHealthLog(kMakersDrive, log, health);
    EXPECT_EQ(result, Result::NvmeReplyMalformed);
    EXPECT_TRUE(LogHas(log, "descriptor version 1, size 1"));
    EXPECT_TRUE(LogHas(log, "NVMe Reply Malformed - Error Code = E104"));
    EXPECT_TRUE(controller.model.empty());
    EXPECT_EQ(health.percentageUsed, 77);
  }
}

}  // namespace
