// ScanDisk: one disk node of the device tree into a _HARD_DRIVE record, filed into the
// drive list in address order. Each step either passes the record on or gives the reason
// the disk is left out; the reason goes to the scan's log, never to the user.
#include <cstring>

#include "disklib/discovery/BrandTable.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/Texts.h"
#include "platform/os.h"

namespace {

// Interface-class suffixes given to MakeInterfacePath. The disk one builds the disk's own path;
// the others build the controller path chosen in ReadController, ReadDescriptor and ReadAddress.
const char kDiskGuid[] = "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
const char kStoragePortGuid[] = "#{2accfe60-c130-11d2-b082-00a0c91efb8b}";
const char kControllerGuid[] = "#{4d36e96a-e325-11ce-bfc1-08002be10318}";
const char kUsbDeviceGuid[] = "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// The zero-terminated text at `offset` of the descriptor, trimmed; empty for offset 0 or
// an offset outside the buffer (the drive's bytes are not trusted to stay inside it).
std::string DescriptorText(const uint8_t (&descriptor)[256], DWORD offset) {
  // For example, offset 250 leaves at most 6 bytes, and strnlen stops there even when no
  // terminator follows.
  if (offset == 0 || offset >= sizeof descriptor) return "";
  const char* start = reinterpret_cast<const char*>(descriptor) + offset;
  return text::Trim(std::string(start, strnlen(start, sizeof descriptor - offset)));
}

}  // namespace

void DiskEnumerator::ScanDisk(_DEVICE_NODE& parent, size_t childIndex) {
  // An index past the children does nothing and logs nothing.
  if (childIndex >= parent.Children.size()) return;  // no disk at that position
  const _DEVICE_NODE& disk = parent.Children[childIndex];
  // 1. Device path.
  std::string path;
  // When building the path throws, a placeholder path is used, so the log line still names
  // something.
  try {
    path = MakeInterfacePath(disk.Value(kPropInstanceId), kDiskGuid);
  } catch (...) {
    path = "Get Device Path Exception";
  }
  ScanReason reason;
  try {
    // Any exception from the steps becomes a leave-out reason, so it never propagates out of
    // ScanDisk.
    reason = ScanDiskSteps(parent, disk, path);
  } catch (...) {
    reason = "the scan of the disk failed unexpectedly";
  }
  // Only a disk that was left out is logged; a filed disk returns no reason.
  if (reason) ScanLog.push_back({"Left out " + path + " : " + *reason, LogColour::White});
}

// The order of the steps matters. MatchVolumes sets PhysicalDrivePath, which ReadDescriptor opens;
// the bus text flows through SettleBus into ReadAddress; and the title needs the AddressText that
// ReadAddress sets.
DiskEnumerator::ScanReason DiskEnumerator::ScanDiskSteps(_DEVICE_NODE& parent,
                                                          const _DEVICE_NODE& disk,
                                                          const std::string& path) {
  // Checked before any other work, so a disk seen by an earlier scan is only marked present again.
  if (ScanReason reason = MarkKnownDrive(path)) return reason;
  _HARD_DRIVE drive;
  ResetDrive(drive);  // 2. A fresh record.
  drive.Present = 1;
  drive.Unused[0] = 0;
  drive.Unused[1] = 1;
  drive.Unused[2] = 1;
  ReadParent(drive, parent);
  ReadController(drive);
  ReadDiskNode(drive, disk);
  if (ScanReason reason = MatchVolumes(drive)) return reason;
  DescriptorReading descriptor;
  if (ScanReason reason = ReadDescriptor(drive, parent, descriptor)) return reason;
  if (ScanReason reason = SettleBus(drive, descriptor)) return reason;
  if (ScanReason reason = ReadAddress(drive, parent, descriptor.bus)) return reason;

  // 10. First title.
  drive.Title = DriveTitle(drive.AddressText, disk.Value(kPropFriendlyName),
                           drive.ProductRevision, drive.BusName);
  // 11. IDE channel and ports.
  FindIdeChannel(drive, parent);
  // 12 to 16: what the drive itself answers (DriveCommands.cpp).
  const int unknownRevisions = QueryDrive(drive, descriptor.bus);
  // The disk is dropped only when both revisions are unknown; one known revision keeps it.
  if (FirmwareFilter && unknownRevisions == 2)
    return "neither firmware revision carries a customer mark (firmware filter on)";
  FileDrive(std::move(drive));
  return std::nullopt;
}

// 1. A disk already in the list (same trimmed path) is marked present, not scanned again.
DiskEnumerator::ScanReason DiskEnumerator::MarkKnownDrive(const std::string& path) {
  // Both sides are trimmed, so paths differing only in surrounding whitespace match. The first
  // match is marked and ends the search.
  for (auto& known : Drives)
    if (text::Trim(known.DevicePath) == text::Trim(path)) {
      known.Present = 1;
      return "already listed under the same path";
    }
  return std::nullopt;
}

// 3. Environment and parent.
void DiskEnumerator::ReadParent(_HARD_DRIVE& drive, const _DEVICE_NODE& parent) {
  drive.OsDescription = OsDescription;
  drive.OsName = OsName;
  drive.OsArchitecture = OsArchitecture;
  drive.OsVersion = OsVersion;
  drive.ParentDevInst = parent.DevInst;
  drive.PciBusNumber = static_cast<int16_t>(FindBusNumber(parent.DevInst));
  drive.ParentName = parent.Name;
  drive.ParentInstanceId = parent.Value(kPropInstanceId);
  drive.ParentService = parent.Value(kPropService);
  drive.ParentClass = parent.Value(kPropClass);
  drive.ParentEnumerator = parent.Value(kPropEnumerator);
  drive.ParentLocation = parent.Value(kPropLocation);
  drive.ParentDescription = parent.Value(kPropDescription);
  drive.ParentProperties = parent.Properties;
  drive.ChannelIndex = 0;
  if (parent.IsValid(kPropAddress)) {
    drive.ParentHasAddress = 1;
    drive.ParentAddress = static_cast<int32_t>(parent.Number(kPropAddress));
    // The channel index is the low byte of the parent's address. For example, 0x0102 gives channel
    // 2.
    drive.ChannelIndex = static_cast<uint8_t>(drive.ParentAddress & 0xFF);
  }
  if (parent.IsValid(kPropUiNumber)) {
    drive.ParentHasUiNumber = 1;
    drive.ParentUiNumber = static_cast<int32_t>(parent.Number(kPropUiNumber));
  }
}

// 4. Controller path and address.
void DiskEnumerator::ReadController(_HARD_DRIVE& drive) {
  // All four conditions must hold. Class is compared upper-cased and trimmed, service upper-cased,
  // and the instance-id fragments case-sensitively.
  const bool megaRaid = text::UpperTrim(drive.ParentClass) == "SCSIADAPTER" &&
                        text::Contains(text::Upper(drive.ParentService), "MEGASAS") &&
                        text::Contains(drive.ParentInstanceId, "VEN_1000") &&
                        (text::Contains(drive.ParentInstanceId, "DEV_0079") ||
                         text::Contains(drive.ParentInstanceId, "DEV_005B"));
  drive.ControllerPath =
      MakeInterfacePath(drive.ParentInstanceId, megaRaid ? kStoragePortGuid : kControllerGuid);
  // Fills only the controller's address fields; the disk's own address is read later.
  GetScsiAddress(drive.ControllerPath, drive.ControllerScsiAddress, drive.ControllerPathId,
                 drive.ControllerLun, drive.ControllerTargetId, drive.ControllerPort);
}

// 5. The disk node.
void DiskEnumerator::ReadDiskNode(_HARD_DRIVE& drive, const _DEVICE_NODE& disk) {
  drive.DevInst = disk.DevInst;
  drive.InterfaceIndex = FindInterfaceIndex(disk.DevInst);
  drive.Name = disk.Name;
  drive.InstanceId = disk.Value(kPropInstanceId);
  // Built the same way as the path in ScanDisk, so a later MarkKnownDrive compares like with like.
  drive.DevicePath = MakeInterfacePath(drive.InstanceId, kDiskGuid);
  drive.Enumerator = disk.Value(kPropEnumerator);
  drive.FriendlyName = disk.Value(kPropFriendlyName);
  drive.Properties = disk.Properties;
  if (disk.IsValid(kPropAddress)) {
    drive.HasAddress = 1;
    drive.Address = static_cast<int32_t>(disk.Number(kPropAddress));
  }
  if (disk.IsValid(kPropUiNumber)) {
    drive.HasUiNumber = 1;
    drive.UiNumber = static_cast<int32_t>(disk.Number(kPropUiNumber));
  }
  drive.IsMaster = 1;
  drive.Location = disk.Value(kPropLocation);
  drive.Description = disk.Value(kPropDescription);
}


// 7. Storage device descriptor.
DiskEnumerator::ScanReason DiskEnumerator::ReadDescriptor(_HARD_DRIVE& drive,
                                                          const _DEVICE_NODE& parent,
                                                          DescriptorReading& reading) {
  // Needs the PhysicalDrivePath that MatchVolumes set. A disk that does not open is not left out
  // here: only its reason is recorded, for use if the bus stays Unknown.
  HANDLE handle = os::CreateFileA(drive.PhysicalDrivePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    reading.unknownBecause = drive.PhysicalDrivePath + " did not open (error " +
                             std::to_string(os::GetLastError()) + ")";
  } else {
    if (QueryDeviceDescriptor(handle, reading.bytes)) {
      // Only the fixed part of the descriptor is copied; the text offsets read later index into
      // the raw bytes.
      std::memcpy(&reading.header, reading.bytes,
                  offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
      const uint32_t busType = static_cast<uint32_t>(reading.header.BusType);
      reading.bus = StorageBusText(busType);
      // Prepared in advance and returned by SettleBus only if the bus text ends as Unknown.
      reading.unknownBecause = "unknown bus type " + std::to_string(busType);
      // The manufacturer is compared exactly, case included.
      if (busType == 8 && parent.Value(kPropManufacturer) == "Intel") reading.bus = "RAID-Intel";
      if (busType == 11) {
        if (drive.ParentService == "SI3124")
          reading.bus = "SCSI";
        else if (drive.Enumerator == "SCSI")
          reading.bus = "SAS";
      }
    } else {
      reading.unknownBecause = "the storage device descriptor query failed (error " +
                               std::to_string(os::GetLastError()) + ")";
      // When the descriptor query fails, the bus and the disk's SCSI address are set here, from
      // the disk's own device path.
      drive.BusName = "Unknown";
      drive.ControllerPath = MakeInterfacePath(drive.ParentInstanceId, kControllerGuid);
      GetScsiAddress(drive.DevicePath, drive.ScsiAddress, drive.PathId, drive.Lun,
                     drive.TargetId, drive.Port);
      drive.ScsiAddressCopy = drive.ScsiAddress;
      drive.AddressText = drive.MonitorAddress =
          ScsiAddressText(drive.Port, drive.TargetId, drive.Lun, drive.PathId);
    }
    os::CloseHandle(handle);
  }
  drive.RemovableMedia = reading.header.RemovableMedia;
  // When removable drives are excluded, a removable disk is dropped before any bus or address
  // work.
  if (ExcludeRemovable && drive.RemovableMedia == 1)
    return "removable media (removable drives are excluded)";
  return std::nullopt;
}

// 8. Adapter refinements of the bus text; an unknown bus leaves the disk out.
DiskEnumerator::ScanReason DiskEnumerator::SettleBus(_HARD_DRIVE& drive,
                                                     DescriptorReading& reading) {
  const std::string parentClass = text::UpperTrim(drive.ParentClass);
  if (parentClass == "SCSIADAPTER" && drive.Enumerator == "SCSI") {
    // An NVMe disk sits on a SCSI adapter too (the NVMe miniport): its bus stays NVMe.
    if (reading.bus != "SAS" && reading.bus != "RAID" && reading.bus != "RAID-Intel" &&
        reading.bus != "NVMe")
      reading.bus = drive.ParentService == "SI3124" ? "SCSI" : "SAS";
  } else if (parentClass == "HDC" && drive.Enumerator == "SCSI") {
    // VEN_ATA is matched case-insensitively; any other instance id under an HDC parent is taken as
    // SAS.
    reading.bus = text::Contains(text::Upper(drive.InstanceId), "VEN_ATA") ? "ATA" : "SAS";
  }
  drive.ProductRevision = DescriptorText(reading.bytes, reading.header.ProductRevisionOffset);
  drive.DescriptorSerial = DescriptorText(reading.bytes, reading.header.SerialNumberOffset);
  // Compared after trimming, so padded "Unknown" texts also leave the disk out.
  if (text::Trim(reading.bus) == "Unknown") return reading.unknownBecause;
  return std::nullopt;
}

// 9. Address: the USB port path for a disk behind a USB mass-storage device, otherwise the
// disk's SCSI address.
DiskEnumerator::ScanReason DiskEnumerator::ReadAddress(_HARD_DRIVE& drive,
                                                       const _DEVICE_NODE& parent,
                                                       const std::string& bus) {
  // Disks whose parent's service is USBSTOR take their address from the USB tree rather than from
  // a SCSI query.
  if (text::UpperTrim(drive.ParentService) == "USBSTOR") {
    if (ExcludeUsb) return "USB drives are excluded";
    drive.BusName = "USB";
    drive.ControllerPath = MakeInterfacePath(drive.ParentInstanceId, kUsbDeviceGuid);
    const std::string& driverKey = parent.Value(kPropDriver);
    // A root hub has no driver key of its own, nor has a parent without the property:
    // neither may match.
    for (size_t i = 0; i < UsbDevices.size(); ++i)
      if (!driverKey.empty() && !UsbDevices[i].IsRootHub && UsbDevices[i].DriverKey == driverKey) {
        drive.UsbAttachment = UsbDevices[i];
        drive.AddressText = drive.MonitorAddress = UsbPortPaths[i];
        break;
      }
  } else {
    // A disk not under USBSTOR whose bus text is USB is excluded as well.
    if (text::Trim(bus) == "USB" && ExcludeUsb) return "USB drives are excluded";
    drive.BusName = bus;
    GetScsiAddress(drive.DevicePath, drive.ScsiAddress, drive.PathId, drive.Lun, drive.TargetId,
                   drive.Port);
    drive.ScsiAddressCopy = drive.ScsiAddress;
    drive.AddressText = drive.MonitorAddress =
        ScsiAddressText(drive.Port, drive.TargetId, drive.Lun, drive.PathId);
  }
  // A disk with no address gets this fixed text instead of an empty one, which would sort before
  // every other address.
  if (drive.AddressText.empty()) drive.AddressText = drive.MonitorAddress = "9-9-9-9";
  return std::nullopt;
}

// 17. Filing in address order.
void DiskEnumerator::FileDrive(_HARD_DRIVE&& drive) {
  auto position = Drives.end();
  if (SortByAddress)
    for (auto it = Drives.begin(); it != Drives.end(); ++it)
      if (it->AddressText > drive.AddressText) {
        position = it;
        break;
      }
  // Without SortByAddress the position stays at the end, so drives keep scan order.
  Drives.insert(position, std::move(drive));
  // The callback sees the whole list after each filing.
  if (filed_) filed_(Drives);
}
