// SCSI addresses and volume letters as the scan reads them.
#include <gtest/gtest.h>

#include "disklib/discovery/DiskNumber.h"
#include "disklib/discovery/DriveTexts.h"
#include "tests/native/ScanFixture.h"
#include "tests/native/SimFixture.h"

namespace {

const char kOneDisk[] = R"({"disks": [{"id": "d0", "paths": ["\\\\.\\PhysicalDrive4"],
  "storage": {"scsiAddress": {"port": 3, "path": 0, "target": 1, "lun": 0}},
  "faults": FAULTS}],
  "volumes": [{"root": "C:\\", "disk": "d0"}, {"root": "D:\\", "disk": "d0", "type": "removable"},
              {"root": "M:\\", "disk": "d0", "type": "ramdisk"}, {"root": "R:\\", "type": "cdrom"},
              {"root": "Z:\\", "type": "remote"}]})";

std::string OneDisk(const std::string& faults) {
  std::string json = kOneDisk;
  json.replace(json.find("FAULTS"), 6, faults);
  return json;
}

TEST(DiskPaths, GetScsiAddressOutcomes) {
  struct {
    const char* label;
    const char* path;
    const char* faults;
    bool result;
    const char* text;
    int32_t lastOpenError;
  } cases[] = {
      {"answered", "\\\\.\\PhysicalDrive4", "[]", true, "3-1-0-0", 0},
      {"the path does not open", "\\\\.\\PhysicalDrive9", "[]", false, "9-9-9-9", 2},
      {"the request fails", "\\\\.\\PhysicalDrive4",
       R"([{"site": "ioctl", "ioctl": "0x41018", "error": 1}])", true, "9-9-9-9", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    sim::SetCurrent(sim::ParseMachine(OneDisk(c.faults)));
    DiskEnumerator enumerator;
    SCSI_ADDRESS address{};
    int16_t pathId = 0, lun = 0, target = 0, port = 0;
    test::PoisonLastError();
    EXPECT_EQ(enumerator.GetScsiAddress(c.path, address, pathId, lun, target, port), c.result);
    EXPECT_EQ(ScsiAddressText(port, target, lun, pathId), c.text);
    EXPECT_EQ(ScsiAddressText(address.PortNumber, address.TargetId, address.Lun, address.PathId),
              c.text);
    EXPECT_EQ(enumerator.LastOpenError, c.lastOpenError);
  }
}

TEST(DiskPaths, MachineVolumesListTheMachinesOwnVolumes) {
  sim::SetCurrent(sim::ParseMachine(OneDisk("[]")));
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  ASSERT_TRUE(enumerator.Scan(drives));
  std::vector<std::string> roots;
  for (const auto& volume : enumerator.MachineVolumes()) {
    roots.push_back(volume.Paths.at(0));
    EXPECT_TRUE(volume.DisksKnown);
    const bool optical = volume.DriveType == static_cast<int32_t>(DRIVE_CDROM);
    EXPECT_EQ(volume.Disks, optical ? std::vector<uint32_t>{} : std::vector<uint32_t>{4});
  }
  // The network drive is no volume of the machine.
  EXPECT_EQ(roots, (std::vector<std::string>{"C:\\", "D:\\", "M:\\", "R:\\"}));
  EXPECT_EQ(enumerator.MachineVolumes()[1].DriveType, static_cast<int32_t>(DRIVE_REMOVABLE));
  EXPECT_EQ(enumerator.MachineVolumes()[2].DriveType, static_cast<int32_t>(DRIVE_RAMDISK));

  std::string physical = "stale";
  EXPECT_FALSE(enumerator.FindPhysicalDrive("\\\\.\\PhysicalDrive7", physical));
  EXPECT_EQ(physical, "");
  EXPECT_TRUE(enumerator.FindPhysicalDrive("\\\\.\\PhysicalDrive4", physical));
  EXPECT_EQ(physical, "\\\\.\\PhysicalDrive4");
}

// A volume that does not answer is kept with its disks unknown: it may lie on any disk.
TEST(DiskPaths, VolumeThatDoesNotAnswerIsKeptAsUnknown) {
  sim::LoadMachine("demo");
  for (auto& device : sim::Current().devices)
    if (device->id == "volume D:") device->unplugged = true;
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  ASSERT_TRUE(enumerator.Scan(drives));
  std::vector<std::string> known, unknown;
  for (const auto& volume : enumerator.MachineVolumes())
    (volume.DisksKnown ? known : unknown).push_back(volume.Paths.at(0));
  EXPECT_EQ(known, (std::vector<std::string>{"C:\\", "E:\\", "F:\\", "G:\\", "H:\\", "I:\\", "J:\\"}));
  EXPECT_EQ(unknown, (std::vector<std::string>{"D:\\"}));
  EXPECT_FALSE(enumerator.MachineVolumesComplete());
}

TEST(DiskPaths, DiskNumberOfPath) {
  const struct {
    const char* path;
    bool ok;
    uint32_t number;
  } cases[] = {
      {"\\\\.\\PhysicalDrive0", true, 0},       {"\\\\.\\physicaldrive12", true, 12},
      {"\\\\.\\PhysicalDrive4294967295", true, 4294967295u},
      {"\\\\.\\PhysicalDrive4294967296", false, 0}, {"\\\\.\\PhysicalDrive", false, 0},
      {"\\\\.\\PhysicalDrive1a", false, 0},      {"\\\\.\\PhysicalDrive-1", false, 0},
      {"\\\\.\\C:", false, 0},                   {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    uint32_t number = 77;
    EXPECT_EQ(DiskNumberOfPath(c.path, number), c.ok);
    EXPECT_EQ(number, c.ok ? c.number : 77u);
  }
}

}  // namespace
