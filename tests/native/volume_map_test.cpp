// Volumes mapped to the disks their extents lie on: letter or not, spanned or not, and a
// volume whose disks cannot be read kept as unknown, never dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "disklib/discovery/MachineVolumes.h"
#include "tests/native/MachineEdit.h"
#include "tests/native/ScanFixture.h"
#include "tests/native/SimFixture.h"

namespace {

using nlohmann::json;

const char kLetterless[] = "\\\\?\\Volume{0a11ce00-0000-4000-8000-00000000e5c0}\\";

json Fault(const char* ioctl) {
  return json::array({{{"site", "ioctl"}, {"ioctl", ioctl}, {"error", 1}}});
}

// A volume's paths, or its name when it has none, as the drive record lists them.
std::vector<std::string> Shown(const std::vector<_VOLUME>& volumes) {
  std::vector<std::string> shown;
  for (const _VOLUME& volume : volumes)
    shown.push_back(volume.Paths.empty() ? volume.Name : volume.Paths[0]);
  return shown;
}

struct Scanned {
  std::vector<_HARD_DRIVE> drives;
  std::vector<_VOLUME> volumes;
  bool complete = false;
  std::string log;
};

Scanned Scan(const std::string& json) {
  sim::SetCurrent(sim::ParseMachine(json));
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  Scanned result;
  EXPECT_TRUE(enumerator.Scan(result.drives));
  result.volumes = enumerator.MachineVolumes();
  result.complete = enumerator.MachineVolumesComplete();
  result.log = test::LogText(enumerator.ScanLog);
  return result;
}

// The Windows volume that does not answer the device-number request (a dynamic or mirrored
// volume, or any volume the query fails for) still belongs to its disk by its extents.
TEST(VolumeMap, WindowsVolumeWithoutDeviceNumberIsMappedByItsExtents) {
  const Scanned scan = Scan(test::MachineWith("demo", [](json& m) {
    test::VolumeWithRoot(m, "C:\\")["faults"] = Fault("0x2D1080");
  }));
  const _HARD_DRIVE& system = test::DriveNumbered(scan.drives, 0);
  EXPECT_EQ(system.VolumeRoots, (std::vector<std::string>{"C:\\", "D:\\"}));
  EXPECT_EQ(Shown(system.Volumes), (std::vector<std::string>{"C:\\", "D:\\"}));
  EXPECT_EQ(system.IsSystemDisk, 1);
  EXPECT_EQ(system.VolumesComplete, 1);
}

// One machine with every shape: a volume spanning two disks, one mounted in a folder only,
// one with no path at all, a volume with a letter and a folder.
TEST(VolumeMap, EveryVolumeOnEveryDiskOfItsExtents) {
  const Scanned scan = Scan(test::MachineWith("demo", [](json& m) {
    test::VolumeWithRoot(m, "E:\\").erase("disk");
    test::VolumeWithRoot(m, "E:\\")["disks"] = {"disk2", "disk3"};
    test::VolumeWithRoot(m, "I:\\")["mountFolders"] = {"C:\\fast\\"};
    m["volumes"].push_back({{"mountFolders", {"C:\\data\\"}}, {"disk", "disk1"}});
    m["volumes"].push_back({{"name", kLetterless}, {"disk", "disk1"}});
  }));
  EXPECT_TRUE(scan.complete);
  const struct {
    int disk;
    std::vector<std::string> volumes;  // first path, or name
    std::vector<std::string> roots;
  } cases[] = {
      {0, {"C:\\", "D:\\"}, {"C:\\", "D:\\"}},
      {1, {"F:\\", "C:\\data\\", kLetterless}, {"F:\\"}},
      {2, {"E:\\"}, {"E:\\"}},
      {3, {"E:\\", "G:\\"}, {"E:\\", "G:\\"}},
      {4, {"I:\\"}, {"I:\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("disk " + std::to_string(c.disk));
    const _HARD_DRIVE& drive = test::DriveNumbered(scan.drives, c.disk);
    EXPECT_EQ(Shown(drive.Volumes), c.volumes);
    EXPECT_EQ(drive.VolumeRoots, c.roots);
    EXPECT_EQ(drive.VolumesComplete, 1);
  }
  const _HARD_DRIVE& pcie = test::DriveNumbered(scan.drives, 4);
  ASSERT_EQ(pcie.Volumes.size(), 1u);
  EXPECT_EQ(pcie.Volumes[0].Paths, (std::vector<std::string>{"I:\\", "C:\\fast\\"}));
  const _HARD_DRIVE& hdd = test::DriveNumbered(scan.drives, 2);
  ASSERT_EQ(hdd.Volumes.size(), 1u);
  EXPECT_EQ(hdd.Volumes[0].Disks, (std::vector<uint32_t>{2, 3}));
  // The optical drive's volume is listed and known to lie on no disk; the network drive
  // is no volume of this machine.
  bool optical = false;
  for (const _VOLUME& volume : scan.volumes) {
    EXPECT_NE(volume.Paths, std::vector<std::string>{"Z:\\"});
    if (volume.Paths == std::vector<std::string>{"H:\\"}) {
      optical = true;
      EXPECT_EQ(volume.DriveType, static_cast<int32_t>(DRIVE_CDROM));
      EXPECT_TRUE(volume.DisksKnown);
      EXPECT_TRUE(volume.Disks.empty());
    }
  }
  EXPECT_TRUE(optical);
}

// A volume whose extents cannot be read may lie on any disk: it stays in the list with its
// disks unknown, every drive says the map is incomplete, and the scan log says why.
TEST(VolumeMap, VolumeWhoseDisksAreUnknownFailsClosed) {
  const struct {
    const char* label;
    const char* root;
    std::function<void(json&)> fault;
    const char* logged;
  } cases[] = {
      {"the extents query fails", "D:\\",
       [](json& v) { v["faults"] = Fault("0x560000"); }, "(IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, error 1)"},
      {"the volume does not open", "D:\\",
       [](json& v) { v["faults"] = json::array({{{"site", "open"}, {"error", 5}}}); },
       "(IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, error 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Scanned scan = Scan(test::MachineWith("demo", [&](json& m) {
      c.fault(test::VolumeWithRoot(m, c.root));
    }));
    EXPECT_FALSE(scan.complete);
    for (const _HARD_DRIVE& drive : scan.drives) EXPECT_EQ(drive.VolumesComplete, 0);
    const _HARD_DRIVE& system = test::DriveNumbered(scan.drives, 0);
    EXPECT_EQ(system.VolumeRoots, (std::vector<std::string>{"C:\\"}));
    const auto unknown = std::find_if(scan.volumes.begin(), scan.volumes.end(),
                                      [&](const _VOLUME& v) { return !v.DisksKnown; });
    ASSERT_NE(unknown, scan.volumes.end());
    EXPECT_EQ(unknown->Paths, std::vector<std::string>{c.root});
    EXPECT_NE(scan.log.find(std::string("Volume ") + c.root + " : its disks are unknown " +
                            c.logged),
              std::string::npos)
        << scan.log;
  }
}

// The extents request as Windows answers it: a buffer below the structure is refused, one
// that holds only the structure gets the count with ERROR_MORE_DATA, the full one every
// extent; the name with its trailing backslash opens the root directory, which answers no
// volume request. The library's reading goes through the handshake for a volume of three
// disks.
TEST(VolumeMap, ExtentsHandshake) {
  sim::SetCurrent(sim::ParseMachine(test::MachineWith("demo", [](json& m) {
    m["volumes"].push_back({{"name", kLetterless}, {"disks", {"disk5", "disk1", "disk2"}}});
  })));
  const std::string device(kLetterless, std::strlen(kLetterless) - 1);
  const DWORD full = sizeof(VOLUME_DISK_EXTENTS) + 2 * sizeof(DISK_EXTENT);
  const struct {
    const char* label;
    std::string path;
    DWORD size;
    BOOL ok;
    DWORD error, returned, count;
  } cases[] = {
      {"smaller than the structure", device, sizeof(VOLUME_DISK_EXTENTS) - 1, FALSE,
       ERROR_INVALID_PARAMETER, 0, 0},
      {"the structure alone", device, sizeof(VOLUME_DISK_EXTENTS), FALSE, ERROR_MORE_DATA,
       sizeof(VOLUME_DISK_EXTENTS), 3},
      {"room for every extent", device, full, TRUE, ERROR_SUCCESS, full, 3},
      {"the root directory", kLetterless, full, FALSE, ERROR_INVALID_FUNCTION, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HANDLE volume = os::CreateFileA(c.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(volume, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> buffer(full, 0);
    DWORD returned = 0xDEAD;
    test::PoisonLastError();
    EXPECT_EQ(os::DeviceIoControl(volume, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0,
                                  buffer.data(), c.size, &returned, nullptr),
              c.ok);
    EXPECT_EQ(os::GetLastError(), c.error);
    EXPECT_EQ(returned, c.returned);
    DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    EXPECT_EQ(count, c.count);
    // A volume on three disks has no single device number.
    STORAGE_DEVICE_NUMBER number{};
    EXPECT_FALSE(os::DeviceIoControl(volume, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0,
                                     &number, sizeof number, &returned, nullptr));
    os::CloseHandle(volume);
  }

  std::vector<uint32_t> disks;
  DWORD error = 0;
  ASSERT_TRUE(ReadVolumeDisks(kLetterless, disks, error)) << error;
  EXPECT_EQ(disks, (std::vector<uint32_t>{1, 2, 5}));
  test::PoisonLastError();
  EXPECT_FALSE(ReadVolumeDisks("\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\", disks,
                               error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(disks.empty());
}

}  // namespace
