// The scan's log says why each missing disk is missing: one line per disk left out.
#include <gtest/gtest.h>

#include "tests/native/ScanFixture.h"
#include "tests/native/SimFixture.h"

namespace {

std::vector<std::string> ScanLogOf(DiskEnumerator& enumerator) {
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  std::vector<std::string> lines;
  for (const auto& line : enumerator.ScanLog) lines.push_back(line.message);
  return lines;
}

// The reason on the one line that names a path containing `part`.
std::string ReasonFor(const std::vector<std::string>& lines, const std::string& part) {
  std::string found;
  for (const auto& line : lines) {
    const size_t path = line.find(part), colon = line.find(" : ");
    if (path == std::string::npos || colon == std::string::npos) continue;
    EXPECT_TRUE(found.empty()) << "two lines for " << part;
    EXPECT_EQ(line.rfind("Left out \\\\?\\", 0), 0u) << line;
    found = line.substr(colon + 3);
  }
  return found;
}

TEST(ScanReasons, StickUnknownBusAndFailedDescriptorEachGiveTheirLine) {
  sim::LoadMachine("edge-left-out");
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  const std::vector<std::string> expected = {
      "Left out \\\\?\\IDE#DiskBrightwater_NV1#5&1a2b3c&0&0.2.0"
      "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b} : unknown bus type 18",
      "Left out \\\\?\\IDE#DiskBrightwater_HD320#5&1a2b3c&0&0.3.0"
      "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b} : the storage device descriptor query failed"
      " (error 1117)",
      "Left out \\\\?\\USBSTOR#Disk&Ven_Bright&Prod_Stick#stick&0"
      "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b} : removable media (removable drives are "
      "excluded)",
  };
  test::PoisonLastError();
  EXPECT_EQ(ScanLogOf(enumerator), expected);
  SCOPED_TRACE("a second scan starts its log afresh");
  EXPECT_EQ(ScanLogOf(enumerator), expected);
  EXPECT_EQ(enumerator.Drives.size(), 1u);
}

TEST(ScanReasons, OptionsVolumesAndFailures) {
  const std::string kFilter = "neither firmware revision carries a customer mark (firmware filter on)";
  {
    SCOPED_TRACE("firmware filter on, removable drives excluded");
    sim::LoadMachine("edge-usb");
    DiskEnumerator enumerator;
    const auto lines = ScanLogOf(enumerator);
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_EQ(ReasonFor(lines, "Ven_stick#"), "removable media (removable drives are excluded)");
    EXPECT_EQ(ReasonFor(lines, "Ven_stickvolume"),
              "removable volume E:\\ (removable drives are excluded)");
    for (const char* part : {"Ven_lost", "Ven_deep", "Ven_nodriver"})
      EXPECT_EQ(ReasonFor(lines, part), kFilter) << part;
  }
  {
    SCOPED_TRACE("USB excluded");
    sim::LoadMachine("edge-usb");
    DiskEnumerator enumerator;
    enumerator.DisableFirmwareFilter();
    enumerator.ExcludeUsb = true;
    enumerator.ExcludeRemovable = false;
    const auto lines = ScanLogOf(enumerator);
    EXPECT_EQ(lines.size(), 5u);
    for (const char* part : {"Ven_stick#", "Ven_stickvolume", "Ven_lost", "Ven_deep", "Ven_nodriver"})
      EXPECT_EQ(ReasonFor(lines, part), "USB drives are excluded") << part;
  }
  {
    SCOPED_TRACE("no volume on the machine");
    sim::LoadMachine("demo");
    sim::Current().volumes.clear();
    DiskEnumerator enumerator;
    const auto lines = ScanLogOf(enumerator);
    EXPECT_EQ(lines.size(), 6u);
    for (const auto& line : lines) EXPECT_EQ(ReasonFor({line}, "\\\\?\\"), "the machine lists no volume");
  }
  {
    SCOPED_TRACE("a disk without a device number, and one whose driver throws");
    sim::LoadMachine("demo");
    sim::FaultRule rule;
    rule.site = sim::FaultSite::Ioctl;
    rule.kind = sim::FaultKind::Fail;
    rule.ioctl = IOCTL_STORAGE_GET_DEVICE_NUMBER;
    sim::Current().Disk("disk0")->faults.Add(rule);
    rule.kind = sim::FaultKind::Throw;
    sim::Current().Disk("disk1")->faults.Add(rule);
    DiskEnumerator enumerator;
    enumerator.DisableFirmwareFilter();
    const auto lines = ScanLogOf(enumerator);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(ReasonFor(lines, "QUORVAN_ZR-256T3A"),
              "no physical drive number (IOCTL_STORAGE_GET_DEVICE_NUMBER failed)");
    EXPECT_EQ(ReasonFor(lines, "Halon_512GB"), "the scan of the disk failed unexpectedly");
  }
}

}  // namespace
