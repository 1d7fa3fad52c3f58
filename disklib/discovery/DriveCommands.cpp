// Steps 12 to 16 of the disk scan: what the drive itself answers through the command layer.
#include <cstring>

#include "disklib/discovery/BrandTable.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/Texts.h"

namespace {

constexpr int32_t kNoMark = 255;
// The record's text for what the drive did not give.
constexpr char kNotRead[] = "NA";

// The transport of every command of the scan: the flags of the final bus name, except that
// an adapter whose bus text is "SCSI" or "iSCSI" gives the SCSI flag unless the bus name is
// USB or SAS.
_COMMAND_ROUTE ScanRoute(_HARD_DRIVE& drive, const std::string& busText, int timeout) {
  _COMMAND_ROUTE route = RouteForDrive(drive);
  const std::string adapterBus = text::Trim(busText);
  const bool scsiAdapter = adapterBus == "SCSI" || adapterBus == "iSCSI";
  const bool usbOrSas = drive.BusName == "USB" || drive.BusName == "SAS";
  SetBusFlags(route, scsiAdapter && !usbOrSas ? "SCSI" : drive.BusName);
  route.TimeoutSeconds = timeout;
  return route;
}

}  // namespace

// World wide name, serial and board numbers from the EEPROM; failures leave them empty.
void DiskEnumerator::ReadEeprom(_HARD_DRIVE& drive, const std::string& busText) {
  constexpr uint8_t kEepromPage = 1;
  constexpr int32_t kEepromLayout = 22;
  CommandLog log;
  _COMMAND_ROUTE route = ScanRoute(drive, busText, 60);
  const bool read = Device->ReadEEPROM(drive.DevicePath, log, route, kEepromPage, 0) == Result::Pass;
  std::string worldWideName, serial, pcba;
  if (read && DiskDevice::DecodeEEPROM(kEepromLayout, Device->ReadBuffer(), log, worldWideName,
                                       serial, pcba) == Result::Pass) {
    drive.WorldWideName = worldWideName == "0000000000000000" ? "" : worldWideName;
    drive.EepromSerialNumber = serial;
    drive.PcbaNumber = pcba;
  }
  KeepLog(drive.DevicePath, log);
}

void DiskEnumerator::KeepLog(const std::string& devicePath, const CommandLog& log) {
  if (!KeepCommandLogs) return;
  CommandLog& kept = CommandLogs[devicePath];
  kept.insert(kept.end(), log.begin(), log.end());
}

bool DiskEnumerator::IdentifyNvme(_HARD_DRIVE& drive) {
  CommandLog log;
  bool identified = false;
  try {
    identified = Device->NvmeIdentifyController(drive.DevicePath, log, drive.Nvme) == Result::Pass;
  } catch (...) {
    identified = false;
  }
  KeepLog(drive.DevicePath, log);
  return identified;
}

int DiskEnumerator::QueryDrive(_HARD_DRIVE& drive, std::string& busText) {
  // 12. Capacity and brand.
  std::memset(drive.OutRegisters, 0, sizeof drive.OutRegisters);
  std::memset(drive.OutPreviousRegisters, 0, sizeof drive.OutPreviousRegisters);
  DISK_GEOMETRY geometry{};
  if (Device->GetCapacityClass(drive.DevicePath, geometry, drive.CapacityClass) == Result::Pass)
    drive.CapacityBytes = static_cast<uint64_t>(geometry.Cylinders.QuadPart) *
                          geometry.TracksPerCylinder * geometry.SectorsPerTrack *
                          geometry.BytesPerSector;
  drive.BrandInPath = PathNamesBrand(drive.DevicePath) ? 1 : 0;

  // 13. Identify: on AHCI first without any transport flag, which settles the bus as ATA.
  // An NVMe disk takes no ATA command.
  CommandLog log;
  const bool nvme = drive.BusName == "NVMe";
  const std::string parentService = text::UpperTrim(drive.ParentService);
  if (!nvme && (parentService == "STORAHCI" || parentService == "MSAHCI")) {
    _COMMAND_ROUTE plain = RouteForDrive(drive);
    SetBusFlags(plain, "");
    _IDENTIFY probe;
    if (Device->Identify(drive.DevicePath, log, plain, probe) == Result::Pass)
      busText = drive.BusName = "ATA";
    KeepLog(drive.DevicePath, log);
  }
  _COMMAND_ROUTE route = ScanRoute(drive, busText, 60);
  bool identified = false;
  if (nvme) {
    identified = IdentifyNvme(drive);
  } else {
    try {
      identified = Device->Identify(drive.DevicePath, log, route, drive.Identify) == Result::Pass;
    } catch (...) {
      identified = false;
    }
    KeepLog(drive.DevicePath, log);
  }
  drive.Identified = identified ? 1 : 0;
  if (identified && nvme) {
    drive.IsSolidState = 1;
    drive.Model = drive.Nvme.model;
    drive.FirmwareRevision = drive.Nvme.firmwareRevision;
    const size_t blank = drive.Model.find(' ');
    drive.VendorId = blank == std::string::npos ? "" : drive.Model.substr(0, blank);
    drive.ProductId = blank == std::string::npos ? drive.Model : drive.Model.substr(blank + 1);
    drive.SerialNumber = drive.Nvme.serialNumber;
    drive.AdditionalProductId = kNotRead;
    // What the window reads of every drive's identify record.
    drive.Identify.model = drive.Nvme.model;
    drive.Identify.serialNumber = drive.Nvme.serialNumber;
    drive.Identify.firmwareRevision = drive.Nvme.firmwareRevision;
    drive.Identify.solidState = 1;
  } else if (identified) {
    drive.IsSolidState = drive.Identify.solidState;
    drive.Model = Device->GetModel();
    drive.FirmwareRevision = Device->GetFirmwareRevision();
    drive.VendorId = Device->GetVendorPart();
    drive.ProductId = Device->GetProductPart();
    drive.SerialNumber = drive.Identify.serialNumber;
    drive.AdditionalProductId = drive.Identify.additionalProductId;
  } else {
    drive.Model = drive.FirmwareRevision = drive.VendorId = drive.ProductId = kNotRead;
    drive.SerialNumber = drive.AdditionalProductId = kNotRead;
  }

  // 14. Vendor firmware: asked for only when the revision has a customer mark or the path
  // names one of the brands.
  int unknownRevisions =
      DecodeFirmwareRevision(identified ? drive.FirmwareRevision : "") == kNoMark ? 1 : 0;
  // The vendor firmware name, empty while not read. A blank identifier field (words 170-173
  // unset) counts as empty.
  std::string vendorFirmware;
  const std::string additional = identified && !nvme ? text::Trim(drive.AdditionalProductId) : "";
  if (!additional.empty() && additional != text::Trim(drive.FirmwareRevision)) {
    vendorFirmware = drive.AdditionalProductId;
  } else if (drive.IsSolidState == 1 && !nvme) {
    if (unknownRevisions != 1 || drive.BrandInPath == 1) {
      _COMMAND_ROUTE vendorRoute = ScanRoute(drive, busText, 10);
      std::string firmware;
      const ResultCode read = Device->ReadVendorFirmware(drive.DevicePath, log, vendorRoute,
                                                         firmware);
      KeepLog(drive.DevicePath, log);
      if (read == Result::Pass) vendorFirmware = text::Trim(firmware);
    }
  }
  drive.VendorFirmware = vendorFirmware.empty() ? kNotRead : vendorFirmware;

  // 15. Second title and the list texts.
  if (identified)
    drive.Title = DriveTitle(drive.AddressText, text::Trim(drive.Model),
                             text::Trim(drive.FirmwareRevision), drive.BusName);
  BuildListTexts(drive, busText);

  // 16. Customer code of the vendor firmware, and the EEPROM of the maker's drives. Both
  // decodings count towards the firmware filter.
  drive.CustomerCode = DecodeFirmwareRevision(vendorFirmware);
  if (drive.CustomerCode == kNoMark) ++unknownRevisions;
  if (drive.CustomerCode != kNoMark && !nvme) ReadEeprom(drive, busText);
  return unknownRevisions;
}
