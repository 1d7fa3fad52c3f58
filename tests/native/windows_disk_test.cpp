// The erase guards below the window: which disks Windows runs from (the Windows folder's
// volume, a page file's, the system partition's, by their extents; unknown refuses all),
// and the locks taken on every volume of the disk to erase, letter or not.
#include <gtest/gtest.h>

#include <functional>

#include "maintenance/SystemVolumes.h"
#include "maintenance/VolumeLocks.h"
#include "platform/sim/VolumeDevice.h"
#include "tests/native/MachineEdit.h"
#include "tests/native/ScanFixture.h"
#include "tests/native/SimFixture.h"

namespace {

using nlohmann::json;

const char kBootVolume[] = "\\\\?\\Volume{b0075a00-0000-4000-8000-0000000000e5}\\";
const char kDataVolume[] = "\\\\?\\Volume{da7a0000-0000-4000-8000-0000000000f1}\\";
const char kSetupKey[] = "HKLM\\SYSTEM\\Setup";

std::vector<_VOLUME> ScannedVolumes(const std::string& machine) {
  sim::SetCurrent(sim::ParseMachine(machine));
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  return enumerator.MachineVolumes();
}

// The demo PC boots from a letterless partition on the Brightwater HDD (disk 2).
void BootFromDisk2(json& m) {
  m["volumes"].push_back({{"name", kBootVolume}, {"ntName", "\\Device\\HarddiskVolume9"},
                          {"disk", "disk2"}, {"totalBytes", 104857600}});
  m["registry"][kSetupKey]["SystemPartition"] = "\\Device\\HarddiskVolume9";
}

TEST(WindowsDisk, DisksOfWhatWindowsRunsFrom) {
  using Outcome = WindowsDiskCheck::Outcome;
  constexpr Outcome kWindows = WindowsDiskCheck::kWindowsDisk;
  constexpr Outcome kOther = WindowsDiskCheck::kNotWindowsDisk;
  constexpr Outcome kUnknown = WindowsDiskCheck::kUnknown;
  struct Expected {
    uint32_t disk;
    Outcome outcome;
    std::string volume;
  };
  const struct {
    const char* label;
    std::function<void(json&)> change;
    std::vector<Expected> expected;
  } cases[] = {
      {"C: on disk 0", [](json&) {},
       {{0, kWindows, "C:\\"}, {1, kOther, ""}, {2, kOther, ""}}},
      {"C: spans disks 0 and 1",
       [](json& m) {
         test::VolumeWithRoot(m, "C:\\").erase("disk");
         test::VolumeWithRoot(m, "C:\\")["disks"] = {"disk0", "disk1"};
       },
       {{0, kWindows, "C:\\"}, {1, kWindows, "C:\\"}, {2, kOther, ""}}},
      {"a page file on F: (disk 1)",
       [](json& m) {
         m["registry"]["HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"]
          ["ExistingPageFiles"] = {"\\??\\C:\\pagefile.sys", "\\??\\F:\\pagefile.sys"};
       },
       {{0, kWindows, "C:\\"}, {1, kWindows, "F:\\"}, {2, kOther, ""}}},
      {"a configured page file in a mount folder, and one Windows places",
       [](json& m) {
         m["volumes"].push_back({{"name", kDataVolume}, {"mountFolders", {"C:\\swap\\"}},
                                 {"disk", "disk2"}});
         m["registry"]["HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"]
          ["PagingFiles"] = {"C:\\swap\\pagefile.sys 1024 4096", "?:\\pagefile.sys"};
       },
       {{0, kWindows, "C:\\"}, {1, kOther, ""}, {2, kWindows, "C:\\swap\\"}}},
      {"the system partition on disk 2 without a letter", BootFromDisk2,
       {{0, kWindows, "C:\\"}, {1, kOther, ""}, {2, kWindows, kBootVolume}}},
      {"the Windows volume's extents unknown",
       [](json& m) {
         test::VolumeWithRoot(m, "C:\\")["faults"] =
             json::array({{{"site", "ioctl"}, {"ioctl", "0x560000"}, {"error", 1}}});
       },
       {{0, kUnknown, "C:\\"}, {1, kUnknown, "C:\\"}, {2, kUnknown, "C:\\"}}},
      {"the system partition's extents unknown",
       [](json& m) {
         BootFromDisk2(m);
         m["volumes"].back()["faults"] =
             json::array({{{"site", "ioctl"}, {"ioctl", "0x560000"}, {"error", 1}}});
       },
       {{0, kWindows, "C:\\"}, {1, kUnknown, kBootVolume}, {2, kUnknown, kBootVolume}}},
      {"the system partition names no volume",
       [](json& m) { m["registry"][kSetupKey]["SystemPartition"] = "\\Device\\HarddiskVolume77"; },
       {{0, kWindows, "C:\\"}, {1, kUnknown, "\\Device\\HarddiskVolume77"}}},
      {"a page file on a letter no volume has",
       [](json& m) {
         m["registry"]["HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"]
          ["ExistingPageFiles"] = {"\\??\\Q:\\pagefile.sys"};
       },
       {{0, kWindows, "C:\\"}, {1, kUnknown, "Q:\\pagefile.sys"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<_VOLUME> volumes = ScannedVolumes(test::MachineWith("demo", c.change));
    for (const Expected& e : c.expected) {
      SCOPED_TRACE("disk " + std::to_string(e.disk));
      const WindowsDiskCheck check = CheckWindowsDisk(e.disk, volumes);
      EXPECT_EQ(check.outcome, e.outcome);
      EXPECT_EQ(check.volume, e.volume);
    }
  }
}

// An old Windows without the SystemPartition value boots from the Windows volume's own
// disk: the Windows folder's and page files' volumes still decide, nothing is unknown.
TEST(WindowsDisk, MissingSystemPartitionValueNamesNoVolume) {
  sim::SetCurrent(sim::ParseMachine(test::MachineWith("demo", BootFromDisk2)));
  ASSERT_EQ(sim::Current().system.registry["hklm\\system\\setup"].erase("systempartition"), 1u);
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  ASSERT_TRUE(enumerator.Scan(drives));
  EXPECT_EQ(CheckWindowsDisk(0, enumerator.MachineVolumes()).outcome,
            WindowsDiskCheck::kWindowsDisk);
  EXPECT_EQ(CheckWindowsDisk(2, enumerator.MachineVolumes()).outcome,
            WindowsDiskCheck::kNotWindowsDisk);
  // Volumes the scan never listed leave nothing to match: unknown, not safe.
  EXPECT_EQ(CheckWindowsDisk(2, {}).outcome, WindowsDiskCheck::kUnknown);
}

sim::VolumeDevice& VolumeDevice(const std::string& id) {
  auto* device = dynamic_cast<sim::VolumeDevice*>(sim::Current().FindById(id));
  if (!device) throw std::runtime_error("no volume device " + id);
  return *device;
}

// The Halon (disk 1) with F:, a volume mounted in C:\data\ and one without any path: every
// one is locked and dismounted by its name, and released with the locks.
TEST(VolumeLocks, LocksEveryVolumeOfTheDiskLetterOrNot) {
  const std::string name(kDataVolume, sizeof kDataVolume - 2);  // without its backslash
  const struct {
    const char* label;
    bool folderFilesOpen;
    bool locked;
    std::string log;
  } cases[] = {
      {"all free", false, true,
       "Volume F: locked and dismounted\nVolume C:\\data\\ locked and dismounted\nVolume " +
           std::string(kDataVolume) + " locked and dismounted\n"},
      {"files open in the folder's volume", true, false,
       "Volume F: locked and dismounted\nLock Volume Failed : C:\\data\\ (error 5)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto drives = test::ScanMachine(test::MachineWith("demo", [&](json& m) {
      m["volumes"].push_back({{"mountFolders", {"C:\\data\\"}}, {"disk", "disk1"},
                              {"openFiles", c.folderFilesOpen}});
      m["volumes"].push_back({{"name", kDataVolume}, {"disk", "disk1"}});
    }));
    const _HARD_DRIVE& halon = test::DriveNumbered(drives, 1);
    ASSERT_EQ(halon.Volumes.size(), 3u);
    std::string folderVolume;
    for (const auto& device : sim::Current().devices)
      if (auto* volume = dynamic_cast<sim::VolumeDevice*>(device.get()))
        if (volume->id != "volume F:" && volume->id != "volume " + name &&
            volume->disks == std::vector<std::string>{"disk1"})
          folderVolume = volume->id;
    ASSERT_FALSE(folderVolume.empty());

    CommandLog log;
    std::string refused;
    ::VolumeLocks locks;
    EXPECT_EQ(locks.LockAll(halon.Volumes, log, refused), c.locked);
    EXPECT_EQ(test::LogText(log), c.log);
    EXPECT_EQ(refused, c.locked ? "" : "C:\\data\\");
    for (const std::string& id : {std::string("volume F:"), folderVolume, "volume " + name}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(VolumeDevice(id).lockedBy != 0, c.locked);
      EXPECT_EQ(VolumeDevice(id).dismounted, c.locked);
    }
    EXPECT_EQ(VolumeDevice("volume C:").lockedBy, 0u) << "another disk's volume";
    locks.Release();
    for (const std::string& id : {std::string("volume F:"), folderVolume, "volume " + name})
      EXPECT_EQ(VolumeDevice(id).lockedBy, 0u);
  }
}

}  // namespace
