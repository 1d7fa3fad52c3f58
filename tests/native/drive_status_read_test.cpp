// The status record of a drive: which figures are read on each way (ATA family, NVMe, no
// family) and on each failure, and the warning of a worn drive, on the demo PC with one
// disk changed.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "ScanFixture.h"
#include "disklib/discovery/DriveStatusRead.h"
#include "platform/sim/Machine.h"

namespace {

using nlohmann::json;

// Finds a fixture attribute by id so a case can edit it in place. When none matches, it records a
// non-fatal failure and returns a static null json shared by all calls. The edit then lands there
// harmlessly instead of crashing.
json& AttributeOf(json& disk, const std::string& id) {
  for (json& attribute : disk["smart"]["attributes"])
    if (attribute["id"] == id) return attribute;
  static json none;
  ADD_FAILURE() << "no attribute " << id;
  return none;
}

// Same lookup for a disk by id, with the same fallback to a shared static null json.
json& DiskOf(json& machine, const std::string& id) {
  for (json& disk : machine["disks"])
    if (disk["id"] == id) return disk;
  static json none;
  ADD_FAILURE() << "no disk " << id;
  return none;
}

// The demo PC with disk `id` changed by `edit`, scanned; returns that disk's record.
_HARD_DRIVE ScanDemoWith(const std::string& id, const std::function<void(json&)>& edit) {
  // Parses a fresh copy of the embedded demo machine on each call, so one case's edit never
  // carries into the next. A null edit scans the demo unchanged.
  json machine = json::parse(*sim::EmbeddedMachine("demo"));
  if (edit) edit(DiskOf(machine, id));
  const std::vector<_HARD_DRIVE> drives = test::ScanMachine(machine.dump());
  // The drive number is the last character of the id ("disk5" gives 5), so ids must end in a
  // single digit.
  const int number = id.back() - '0';
  return test::DriveNumbered(drives, number);
}

// A fault at the open site with every other field left at its default.
sim::FaultRule RefuseOpen() {
  sim::FaultRule rule;
  rule.site = sim::FaultSite::Open;
  return rule;
}

// A fault at the control-call site with no ioctl code chosen. It differs from the scan test's
// rule, which names IOCTL_STORAGE_GET_DEVICE_NUMBER.
sim::FaultRule FailControlCalls() {
  sim::FaultRule rule;
  rule.site = sim::FaultSite::Ioctl;
  return rule;
}

// The outcome of one reading: the path taken, which figures were read, the link speed, where
// remaining life came from and its value, and the flags for temperature, attributes, health log,
// hot threshold and worn warning.
struct Expected {
  StatusPath path;
  bool capacity, freeSpace, link;
  double gbps;
  LifeSource life;
  int remaining;
  bool temperature, attributes, healthLog, hot, warn;
};

struct Case {
  const char* label;
  const char* disk;
  std::function<void(json& disk)> edit;
  bool pcie;
  bool faultAfterScan;  // the fault below strikes the reading, not the scan
  sim::FaultRule fault;
  Expected expected;
};

// Short names keep each row of the case table compact.
constexpr auto kAta = StatusPath::Ata;
constexpr auto kNvme = StatusPath::Nvme;
constexpr auto kNone = StatusPath::None;

const auto kAsIs = [](json&) {};
// Gives disk0 the model used by the wear-count rows and removes its reserve answer, so the reader
// must fall back to the wear count.
const auto kT3rWithoutReserve = [](json& disk) {
  disk["identify"]["model"] = "QUORVAN ZR-256T3R";
  disk["vendor"].erase("reservedSpace");
};

TEST(DriveStatusRead, FiguresReadPerFamilyAndFailure) {
  // Worked thresholds from the rows: reserve 19 warns and 20 does not. A wear-count raw value of
  // 2430 gives 19 remaining and 2400 gives 20. NVMe 81 % used gives 100 − 81 = 19 and warns, while
  // 150 % gives 0. Critical-warning bits 0x01 and 0x08 warn, and 0x02 alone does not.
  const Case cases[] = {
      {"ATA family, all answered", "disk0", kAsIs, false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::Reserve, 97, true, true, false, false, false}},
      {"reserve below 20 %", "disk0", [](json& d) { d["vendor"]["reservedSpace"] = 19; }, false,
       false, {},
       {kAta, true, true, true, 6.0, LifeSource::Reserve, 19, true, true, false, false, true}},
      {"reserve at 20 %", "disk0", [](json& d) { d["vendor"]["reservedSpace"] = 20; }, false,
       false, {},
       {kAta, true, true, true, 6.0, LifeSource::Reserve, 20, true, true, false, false, false}},
      {"reserve fails, wear count worn",
       "disk0", [](json& d) { kT3rWithoutReserve(d); AttributeOf(d, "0xAD")["raw"] = 2430; },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::WearCount, 19, true, true, false, false, true}},
      {"reserve fails, wear count fresh",
       "disk0", [](json& d) { kT3rWithoutReserve(d); AttributeOf(d, "0xAD")["raw"] = 2400; },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::WearCount, 20, true, true, false, false, false}},
      {"reserve fails, wear count has no value",
       "disk0",
       [](json& d) { kT3rWithoutReserve(d); AttributeOf(d, "0xAD")["raw"] = "0xFFFFFFFFFFFF"; },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::None, 0, true, true, false, false, false}},
      {"reserve fails, no attribute page",
       "disk0",
       [](json& d) { kT3rWithoutReserve(d); d["smart"]["rejects"] = json::array({"0xD0"}); },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::None, 0, false, false, false, false, false}},
      {"reserve fails, no threshold page (the data page came)",
       "disk0",
       [](json& d) { kT3rWithoutReserve(d); d["smart"]["rejects"] = json::array({"0xD1"}); },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::None, 0, false, false, false, false, false}},
      {"reserve fails, family without wear count", "disk0",
       [](json& d) { d["vendor"].erase("reservedSpace"); }, false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::GaugeAtEnd, 0, true, true, false, false, false}},
      {"no temperature attribute", "disk0",
       [](json& d) { AttributeOf(d, "0xC2")["id"] = "0xC3"; }, false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::Reserve, 97, false, true, false, false, false}},
      {"link unanswered", "disk0", [](json& d) { d["vendor"].erase("linkSpeed"); }, false, false,
       {}, {kAta, true, true, false, 0, LifeSource::Reserve, 97, true, true, false, false, false}},
      {"link generation unknown", "disk0", [](json& d) { d["vendor"]["linkSpeed"] = 4; }, false,
       false, {},
       {kAta, true, true, false, 0, LifeSource::Reserve, 97, true, true, false, false, false}},
      {"link unanswered, family taken as 6 Gb/s", "disk0",
       [](json& d) {
         // With this model the link speed is still reported as 6 Gb/s without an answer. disk0's
         // own model gets no link figure in the row above.
         d["identify"]["model"] = "QUORVAN ZR-256T3R";
         d["vendor"].erase("linkSpeed");
       },
       false, false, {},
       {kAta, true, true, true, 6.0, LifeSource::Reserve, 97, true, true, false, false, false}},
      {"behind a PCIe bridge: no link asked", "disk0", kAsIs, true, false, {},
       {kAta, true, true, false, 0, LifeSource::Reserve, 97, true, true, false, false, false}},
      {"USB enclosure: no link asked", "disk3", kAsIs, false, false, {},
       {kAta, true, true, false, 0, LifeSource::Reserve, 99, false, true, false, false, false}},
      {"drive does not open", "disk0", kAsIs, false, true, RefuseOpen(),
       {kAta, false, true, false, 0, LifeSource::GaugeAtEnd, 0, false, false, false, false,
        false}},
      {"wear-count drive does not open", "disk0",
       [](json& d) { d["identify"]["model"] = "QUORVAN ZR-256T3R"; }, false, true, RefuseOpen(),
       {kAta, false, true, true, 6.0, LifeSource::None, 0, false, false, false, false, false}},
      {"another maker's drive", "disk2", kAsIs, false, false, {},
       {kNone, false, false, false, 0, LifeSource::None, 0, false, false, false, false, false}},
      {"NVMe, all answered", "disk5", kAsIs, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, true, false, true, true, false}},
      {"NVMe, health log fails", "disk5", kAsIs, false, true, FailControlCalls(),
       {kNvme, true, true, false, 0, LifeSource::None, 0, false, false, false, false, false}},
      {"NVMe, past its rated endurance", "disk5",
       [](json& d) { d["nvme"]["health"]["percentageUsed"] = 150; }, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 0, true, false, true, true, true}},
      {"NVMe, 81 % used", "disk5", [](json& d) { d["nvme"]["health"]["percentageUsed"] = 81; },
       false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 19, true, false, true, true, true}},
      {"NVMe, spare below threshold", "disk5",
       [](json& d) { d["nvme"]["health"]["criticalWarning"] = 0x01; }, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, true, false, true, true, true}},
      {"NVMe, read-only", "disk5", [](json& d) { d["nvme"]["health"]["criticalWarning"] = 0x08; },
       false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, true, false, true, true, true}},
      {"NVMe, only too hot", "disk5",
       [](json& d) { d["nvme"]["health"]["criticalWarning"] = 0x02; }, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, true, false, true, true, false}},
      {"NVMe, no temperature reading", "disk5",
       [](json& d) { d["nvme"]["health"]["temperature"] = 0; }, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, false, false, true, true, false}},
      {"NVMe, no warning threshold", "disk5",
       [](json& d) { d["nvme"]["warningTemperature"] = 0; }, false, false, {},
       {kNvme, true, true, false, 0, LifeSource::HealthLog, 98, true, false, true, false, false}},
  };
  // The fault is added only after ScanDemoWith, so the scan succeeds and just ReadDriveStatus
  // meets it. Rows with faultAfterScan false carry an empty rule that is never added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const _HARD_DRIVE drive = ScanDemoWith(c.disk, c.edit);
    if (c.faultAfterScan) sim::Current().Disk(c.disk)->faults.Add(c.fault);
    DiskDevice device;
    CommandLog log;
    const DriveStatus status = ReadDriveStatus(device, log, drive, c.pcie);
    const Expected& e = c.expected;
    EXPECT_EQ(status.path, e.path);
    EXPECT_EQ(status.capacityRead, e.capacity);
    // Each read flag is checked together with its figure being positive, so a flag set over a zero
    // figure fails, and so does a figure without its flag.
    EXPECT_EQ(status.capacityGB > 0, e.capacity);
    EXPECT_EQ(status.freeBytesRead, e.freeSpace);
    EXPECT_EQ(status.freeBytes > 0, e.freeSpace);
    EXPECT_EQ(status.linkSpeedRead, e.link);
    EXPECT_EQ(status.linkSpeedGbps, e.gbps);
    EXPECT_EQ(status.lifeSource, e.life);
    EXPECT_EQ(status.remainingLife, e.remaining);
    EXPECT_EQ(status.temperatureRead, e.temperature);
    EXPECT_EQ(status.attributesRead, e.attributes);
    EXPECT_EQ(status.attributes.empty(), !e.attributes);
    EXPECT_EQ(status.healthLogRead, e.healthLog);
    EXPECT_EQ(status.hotThresholdRead, e.hot);
    EXPECT_EQ(status.warnWorn, e.warn);
    // Identify counts as read only on the ATA path and only when capacity was read.
    EXPECT_EQ(status.identifyRead, e.path == kAta && e.capacity);
  }
}

// The figures themselves, as the fixtures give them.
TEST(DriveStatusRead, FiguresOfTheDemoDrives) {
  _HARD_DRIVE drive = ScanDemoWith("disk0", nullptr);
  drive.Identify.capacityGB = 0;  // the reading refreshes the identify data
  DiskDevice device;
  CommandLog log;
  DriveStatus status = ReadDriveStatus(device, log, drive, false);
  EXPECT_EQ(status.identify.capacityGB, 256u);
  // 256,000,000,000 bytes / 2^30 = 238.42, so capacityGB is in binary gigabytes.
  EXPECT_NEAR(status.capacityGB, 238.42, 0.01);  // 256 decimal GB
  EXPECT_EQ(status.freeBytes, 88046829568ull + 61203283968ull);  // C: and D:
  EXPECT_EQ(status.celsius, 35);
  EXPECT_EQ(status.healthLog.percentageUsed, 0) << "no health log on an ATA drive";

  drive = ScanDemoWith("disk5", nullptr);
  status = ReadDriveStatus(device, log, drive, false);
  // 1953525168 blocks × 512 bytes = 1,000,204,886,016 bytes, and / 2^30 = 931.51.
  EXPECT_NEAR(status.capacityGB, 931.5, 0.05);  // 1953525168 blocks
  EXPECT_EQ(status.freeBytes, 734003200000ull);  // J:
  // Kelvin minus 273: 311 K gives 38 °C, and 353 K gives 80 °C below.
  EXPECT_EQ(status.celsius, 38);                 // 311 K
  EXPECT_EQ(status.hotCelsius, 80);              // 353 K
  EXPECT_EQ(status.healthLog.percentageUsed, 2);
  EXPECT_EQ(status.healthLog.powerOnHours.low, 1874u);
}

// A drive that does not open costs each of its four commands four open attempts, and the
// attributes are not asked of it at all.
TEST(DriveStatusRead, UnopenedDriveIsNotAskedForAttributes) {
  const _HARD_DRIVE drive = ScanDemoWith("disk0", nullptr);
  sim::Current().Disk("disk0")->faults.Add(RefuseOpen());
  // Remembers the journal length so only the events of this one reading are counted.
  const size_t before = sim::Current().journal.size();
  DiskDevice device;
  CommandLog log;
  ReadDriveStatus(device, log, drive, false);
  size_t refused = 0;
  const auto& journal = sim::Current().journal;
  for (size_t i = before; i < journal.size(); ++i)
    if (journal[i].device.find("disk0") != std::string::npos &&
        journal[i].event.find("open fault") != std::string::npos)
      ++refused;
  // 16 refused opens in all for disk0.
  EXPECT_EQ(refused, 4u * 4u);
}

}  // namespace
