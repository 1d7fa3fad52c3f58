// The disk scan on whole machines: the demo PC, each kind of storage adapter, legacy IDE
// channels and the disks the scan leaves out or lists specially.
#include <gtest/gtest.h>

#include "disklib/discovery/DriveTexts.h"
#include "tests/native/ScanFixture.h"

namespace {

// Device-interface class suffixes. The tests only check that a drive's ControllerPath ends with
// one of them, which shows the interface class its controller was found through.
const char kHdcGuid[] = "#{4d36e96a-e325-11ce-bfc1-08002be10318}";
const char kStoragePortGuid[] = "#{2accfe60-c130-11d2-b082-00a0c91efb8b}";
const char kUsbDeviceGuid[] = "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// Checks the sizes first so the start offset cannot wrap when tail is longer than text. For
// example, text "ab" with tail "abc" gives false instead of an out-of-range compare.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The expected list follows address order, not drive-letter order: the third drive holds E: while
// the second holds F:. The system disk lists both its letters inside one bracket.
TEST(DiskScan, DemoListsItsDrivesInAddressOrderWithTheirLetters) {
  const auto drives = test::ScanMachine("demo");
  std::vector<std::string> lines;
  for (const auto& drive : drives) lines.push_back(DriveListText(drive));
  const std::vector<std::string> expected = {
      "ATA  - QUORVAN ZR-256T3A T3A0C12 [C:D:]",
      "ATA  - Halon 512GB T3R1B07 [F:]",
      "ATA  - Brightwater BW2000 HDD 01.01A01 [E:]",
      "USB  - QUORVAN ZR-128T3R T3R0B05 [G:]",
      "ATA  - QUORVAN ZR-512T3NM T3N0A05 [I:]",
      "NVMe - QUORVAN NV-1000Q4 Q4N1A05 [J:]",
  };
  EXPECT_EQ(lines, expected);

  // The drive at address 0-0-0-0 is the system disk. The loop below checks that no later drive
  // also claims it.
  const _HARD_DRIVE& system = drives.at(0);
  EXPECT_EQ(system.IsSystemDisk, 1);
  EXPECT_EQ(system.Title, "0-0-0-0 : QUORVAN ZR-256T3A - T3A0C12 [ATA]");
  EXPECT_EQ(system.PhysicalDrivePath, "\\\\.\\PhysicalDrive0");
  EXPECT_EQ(system.VendorFirmware, "ZR256T3A");  // the additional product identifier
  EXPECT_EQ(system.CustomerCode, 19);
  EXPECT_EQ(system.OsVersion, 17);
  EXPECT_EQ(system.Present, 1);
  EXPECT_EQ(system.InterfaceIndex, 0);
  EXPECT_EQ(system.PciBusNumber, 0);
  EXPECT_EQ(system.BrandInPath, 1);
  for (size_t i = 1; i < drives.size(); ++i) EXPECT_EQ(drives[i].IsSystemDisk, 0);

  const _HARD_DRIVE& usb = drives.at(3);
  // For the USB drive, the monitor address is the same text as its address.
  EXPECT_EQ(usb.AddressText, "1-1-3-2");
  EXPECT_EQ(usb.MonitorAddress, "1-1-3-2");
  EXPECT_TRUE(EndsWith(usb.ControllerPath, kUsbDeviceGuid));
  EXPECT_EQ(usb.UsbAttachment.DriverKey, "{36fc9e60-c465-11cf-8056-444553540000}\\0003");
  // rfind with position 0 is a prefix test: it returns 0 only when Model starts with the given
  // text, so trailing text after the model name is allowed.
  EXPECT_EQ(usb.Model.rfind("QUORVAN ZR-128T3R", 0), 0u);  // identified through the SAT bridge

  // The PCIe drive's controller sits on bus 3 behind a root port: the bus number of its
  // nearest numbered ancestor, not the root complex's 0.
  const _HARD_DRIVE& pcie = drives.at(4);
  EXPECT_EQ(pcie.AddressText, "2-0-0-0");
  EXPECT_EQ(pcie.PciBusNumber, 3);
  EXPECT_EQ(usb.PciBusNumber, 0) << "the USB controller's bus";
}

// On AHCI the first identify goes without any transport flag and settles the bus as ATA,
// even where the adapter rule had made it SAS.
TEST(DiskScan, AhciPlainIdentifySettlesAta) {
  const auto drives = test::ScanMachine("demo");
  const _HARD_DRIVE& halon = test::DriveWithPath(drives, "Halon_512GB");
  EXPECT_EQ(halon.BusName, "ATA");
  EXPECT_EQ(halon.ControllerMode, "AHCI");
  EXPECT_EQ(halon.PortText, "P1");
  EXPECT_EQ(halon.IsSataPort, 1);
  EXPECT_TRUE(EndsWith(halon.ControllerPath, kHdcGuid));
  // Counts every identify (0xEC) the simulated disk1 received during the scan. Each one must have
  // gone through ATA pass-through, and there must be exactly two.
  int identifies = 0;
  for (const auto& command : sim::Current().Disk("disk1")->drive.received)
    if (command.command == 0xEC) {
      ++identifies;
      EXPECT_EQ(command.route, "ATA_PASS_THROUGH_DIRECT");
    }
  EXPECT_EQ(identifies, 2);
}

// Scans the whole receive log of the named simulated disk. Returns true if the given command byte
// appears in it at least once.
bool ReceivedCommand(const char* disk, uint8_t command) {
  for (const auto& record : sim::Current().Disk(disk)->drive.received)
    if (record.command == command) return true;
  return false;
}

// The vendor firmware is asked for only where the revision has a customer mark or the
// path names a brand; a foreign drive with neither gets "NA" without a vendor command.
TEST(DiskScan, VendorFirmwareAskedOnlyOfMarkedOrBrandedDrives) {
  const auto drives = test::ScanMachine("demo");
  const _HARD_DRIVE& foreign = test::DriveWithPath(drives, "Brightwater");
  EXPECT_EQ(foreign.VendorFirmware, "NA");
  EXPECT_EQ(foreign.CustomerCode, 255);
  EXPECT_EQ(foreign.BrandInPath, 0);
  // 0xFF is the vendor command. It is checked on disk2 here and on disk1 below: one drive must
  // never see it, the other must.
  EXPECT_FALSE(ReceivedCommand("disk2", 0xFF));

  const _HARD_DRIVE& halon = test::DriveWithPath(drives, "Halon_512GB");
  EXPECT_EQ(halon.BrandInPath, 1);
  EXPECT_TRUE(ReceivedCommand("disk1", 0xFF)) << "its path names a brand";

  const _HARD_DRIVE& system = test::DriveWithPath(drives, "ZR-256T3A");
  EXPECT_EQ(system.WorldWideName, "5002538E40A1B2C3") << "read from the EEPROM";
  // 256052966400 bytes is 256.05 decimal GB, which the scan reports as capacity class 256.
  EXPECT_EQ(system.CapacityClass, 256);
  EXPECT_EQ(system.CapacityBytes, 256052966400u);
}

// One row per adapter. It gives the path fragment that finds the drive, what the scan must report
// for it, and the prefix that the route of its first received command must start with.
struct AdapterCase {
  const char* label;
  const char* pathPart;
  const char* busName;
  const char* address;
  const char* controllerGuid;
  int controllerPort;
  const char* route;  // the route the identify took
};

TEST(DiskScan, ClassifiesEachStorageAdapter) {
  const auto drives = test::ScanMachine("edge-adapters");
  const AdapterCase cases[] = {
      {"Intel RAID", "Raid_0_Volume", "RAID-Intel", "1-0-0-0", kHdcGuid, 1,
       "ATA_PASS_THROUGH_DIRECT"},
      {"MegaRAID", "MR9271-8i", "RAID", "2-3-0-1", kStoragePortGuid, 2, "SCSI_MINIPORT"},
      {"SI3124", "Halon_128GB", "SCSI", "3-0-0-0", kHdcGuid, 3, "SCSI_MINIPORT CMD_IDE"},
      {"SAS HBA", "BW4000_SAS", "SAS", "4-5-0-0", kHdcGuid, 4, "SCSI_PASS_THROUGH_DIRECT"},
  };
  // Stops the test if a drive was gained or lost, so each case below matches exactly one of the
  // four drives.
  ASSERT_EQ(drives.size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const _HARD_DRIVE& drive = test::DriveWithPath(drives, c.pathPart);
    EXPECT_EQ(drive.BusName, c.busName);
    EXPECT_EQ(drive.AddressText, c.address);
    EXPECT_TRUE(EndsWith(drive.ControllerPath, c.controllerGuid)) << drive.ControllerPath;
    EXPECT_EQ(drive.ControllerPort, c.controllerPort);
    // No adapter in this machine reports an AHCI or IDE mode, so every one shows "----".
    EXPECT_EQ(drive.ControllerMode, "----");
    EXPECT_NE(drive.Model, "NA");
  }
  // Simulated disk ids in the same order as cases, so ids[i] belongs to cases[i]. The loop bound 4
  // must match both arrays.
  const char* const ids[] = {"intel", "mega", "sil", "sas"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].label);
    const auto& received = sim::Current().Disk(ids[i])->drive.received;
    ASSERT_FALSE(received.empty());
    // A prefix test: the MegaRAID row's "SCSI_MINIPORT" would also accept a route that continues
    // past that text.
    EXPECT_EQ(received.front().route.rfind(cases[i].route, 0), 0u) << received.front().route;
  }
}

TEST(DiskScan, LegacyIdeChannelsTakeTheirPortBlocks) {
  const auto drives = test::ScanMachine("edge-legacy-ide");
  // Each case gives the command and control block bases the scan must settle on. The mode text is
  // the command base in four hex digits (0x1F0 gives "01F0"). The port text and master flag are
  // also checked.
  struct {
    const char* label;
    const char* pathPart;
    uint64_t command, control;
    const char* mode;
    const char* port;
    uint8_t master;
  } cases[] = {
      {"primary channel without resources", "QUORVAN_ZR-128T3A", 0x1F0, 0x3F6, "01F0", "A0", 1},
      {"secondary channel without resources", "Halon_256GB", 0x170, 0x376, "0170", "B0", 0},
      {"channel with its own blocks", "Brightwater_BW500", 0xD000, 0xD400, "D000", "B0", 0},
      {"slave on a controller holding both channels' blocks", "ZR-256T3A", 0xC800, 0xCC00, "C800",
       "B0", 0},
  };
  // Channels without their own resources fall back to the legacy blocks: 0x1F0 and 0x3F6 for the
  // primary channel, 0x170 and 0x376 for the secondary.
  ASSERT_EQ(drives.size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const _HARD_DRIVE& drive = test::DriveWithPath(drives, c.pathPart);
    EXPECT_EQ(drive.HasIdePorts, 1);
    EXPECT_EQ(drive.CommandBlockBase, c.command);
    EXPECT_EQ(drive.ControlBlockBase, c.control);
    EXPECT_EQ(drive.ControllerMode, c.mode);
    EXPECT_EQ(drive.PortText, c.port);
    EXPECT_EQ(drive.IsMaster, c.master);
    EXPECT_EQ(drive.BusName, "ATA");
    EXPECT_EQ(drive.IsSataPort, 0);
  }
  const _HARD_DRIVE& legacy = test::DriveWithPath(drives, "QUORVAN_ZR-128T3A");
  EXPECT_EQ(legacy.ChannelService, "atapi");
  EXPECT_EQ(legacy.ChannelDescription, "Primary IDE Channel");
  // The legacy fallback control block is one port long. A channel that owns its blocks reports the
  // length of its own block, here 4.
  EXPECT_EQ(legacy.ControlBlockLength, 1);
  const _HARD_DRIVE& owned = test::DriveWithPath(drives, "Brightwater_BW500");
  EXPECT_EQ(owned.ControlBlockLength, 4);
  EXPECT_EQ(owned.HasExtraRange, 1);
  EXPECT_EQ(owned.ExtraRangeBase, 0xE000u);
  EXPECT_EQ(owned.ExtraRangeLength, 0x400u);
  EXPECT_EQ(owned.PciBusNumber, 2);
}

TEST(DiskScan, ListsAndLeavesOutAsTheRecordsSay) {
  const auto drives = test::ScanMachine("edge-listing");
  EXPECT_FALSE(test::Listed(drives, "SPACEPORT")) << "bus type 16 (Storage Spaces) is not a known bus";
  EXPECT_FALSE(test::Listed(drives, "CdRom")) << "a CD-ROM node is no disk even with service disk";

  const _HARD_DRIVE& card = test::DriveWithPath(drives, "SD#DISK");
  EXPECT_EQ(card.BusName, "SD") << "service sffdisk in lower case is a disk";

  const _HARD_DRIVE& bare = test::DriveWithPath(drives, "Halon_512GB");
  EXPECT_TRUE(bare.VolumeRoots.empty());
  // A drive without any volume is listed with no bracket at all, unlike the drives of the demo
  // list.
  EXPECT_EQ(DriveListText(bare), "ATA  - Halon 512GB T3R1B07");

  const _HARD_DRIVE& failed = test::DriveWithPath(drives, "QUORVAN_ZR-128T3A");
  // Every identity text of this drive reads "NA". Yet its DisplayText and Title below still carry
  // a model and revision, and its bus reads SAS.
  for (const std::string* text : {&failed.Model, &failed.SerialNumber, &failed.VendorId,
                                  &failed.ProductId, &failed.FirmwareRevision,
                                  &failed.AdditionalProductId, &failed.VendorFirmware})
    EXPECT_EQ(*text, "NA");
  EXPECT_EQ(failed.DisplayText, "SAS  - QUORVAN ZR-128T3A T3A0C12");
  EXPECT_EQ(failed.Title, "0-2-0-0 : QUORVAN ZR-128T3A - T3A0C12 [SAS]");

  std::vector<std::string> order;
  for (const auto& drive : drives) order.push_back(drive.AddressText);
  // Addresses are ordered as text, not as numbers: "10-0-0-0" sorts before "2-0-0-0".
  EXPECT_EQ(order, (std::vector<std::string>{"0-1-0-0", "0-2-0-0", "10-0-0-0", "2-0-0-0",
                                             "3-0-0-0"}));
}

// Both kinds of empty machine must still let the scan report success with nothing listed.
TEST(DiskScan, MachineWithoutDisksOrVolumes) {
  SCOPED_TRACE("no disk node");
  EXPECT_TRUE(test::ScanMachine(R"({"deviceTree": []})").empty());

  SCOPED_TRACE("disks but no volume at all");
  sim::LoadMachine("demo");
  // Clearing the volumes after loading leaves the demo's disks in place. Scan still returns true
  // but lists none of them.
  sim::Current().volumes.clear();
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  EXPECT_TRUE(drives.empty());
}

TEST(DiskScan, OptionsLeaveOutDrives) {
  sim::LoadMachine("edge-usb");
  DiskEnumerator enumerator;
  std::vector<_HARD_DRIVE> drives;
  // A fresh enumerator has the firmware filter on. Both revisions on this machine carry no
  // customer mark, so nothing passes.
  SCOPED_TRACE("firmware filter: both revisions without a customer mark");
  ASSERT_TRUE(enumerator.Scan(drives));
  EXPECT_TRUE(drives.empty());

  SCOPED_TRACE("USB excluded");
  // Settings accumulate on one enumerator. The third scan runs with the filter off and USB back
  // in, and only ExcludeRemovable changes.
  enumerator.DisableFirmwareFilter();
  enumerator.ExcludeUsb = true;
  ASSERT_TRUE(enumerator.Scan(drives));
  EXPECT_TRUE(drives.empty());

  SCOPED_TRACE("removable drives kept");
  enumerator.ExcludeUsb = false;
  enumerator.ExcludeRemovable = false;
  ASSERT_TRUE(enumerator.Scan(drives));
  // Five drives once removables are kept. The stick without a volume and the stick with E: are
  // both among them.
  EXPECT_EQ(drives.size(), 5u);
  EXPECT_EQ(test::DriveWithPath(drives, "Ven_stick").RemovableMedia, 1);
  EXPECT_EQ(test::DriveWithPath(drives, "Ven_stickvolume").VolumeRoots,
            std::vector<std::string>{"E:\\"});
}

// A disk whose device number request throws (a crashing driver shim) is left out; the
// others are still listed.
TEST(DiskScan, FailureInOneDiskDoesNotStopTheWalk) {
  sim::LoadMachine("demo");
  sim::FaultRule rule;
  rule.site = sim::FaultSite::Ioctl;
  rule.kind = sim::FaultKind::Throw;
  rule.ioctl = IOCTL_STORAGE_GET_DEVICE_NUMBER;
  // Only disk1's device-number request throws. Every other disk and every other request on disk1
  // still succeeds.
  sim::Current().Disk("disk1")->faults.Add(rule);
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> drives;
  EXPECT_TRUE(enumerator.Scan(drives));
  // The demo has six drives. Dropping only the faulted one leaves five.
  EXPECT_EQ(drives.size(), 5u);
  EXPECT_FALSE(test::Listed(drives, "Halon"));
}

// A second scan starts from empty lists: nothing survives, nothing doubles.
TEST(DiskScan, RescanGivesTheSameList) {
  sim::LoadMachine("demo");
  DiskEnumerator enumerator;
  enumerator.DisableFirmwareFilter();
  std::vector<_HARD_DRIVE> first, second;
  ASSERT_TRUE(enumerator.Scan(first));
  ASSERT_TRUE(enumerator.Scan(second));
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].DisplayText, second[i].DisplayText);
  // Two scans on one enumerator leave the re-enumeration count at 2, one per scan.
  EXPECT_EQ(sim::Current().tree.reenumerations, 2u);
}

}  // namespace
