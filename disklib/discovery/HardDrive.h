// The record of one discovered disk and the volume record. Plain values, copied whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/device/Identify.h"
#include "disklib/device/NvmeRecords.h"
#include "disklib/discovery/DeviceNode.h"
#include "disklib/usb/UsbRecords.h"
#include "platform/wintypes.h"

// One volume of the machine and the disks its extents lie on.
struct _VOLUME {
  std::string Name;                // "\\?\Volume{...}\" as FindFirstVolumeW gives it
  std::vector<std::string> Paths;  // its letter roots ("C:\") first, then mount folders ("D:\data\"); may be empty
  std::vector<uint32_t> Disks;     // device numbers of the disks holding an extent, ascending, unique
  bool DisksKnown = false;         // false: the extents query failed, the volume may lie on any disk
  int32_t DriveType = 0;           // GetDriveType of its first path (or of its name when it has none)
};

struct _HARD_DRIVE {
  uint8_t Reserved = 0;
  uint8_t IsSataPort = 0;
  int32_t OsVersion = 0;
  std::string OsDescription;
  std::string OsName;
  std::string OsArchitecture;
  int32_t CustomerCode = 255;
  uint8_t IsSolidState = 1;
  uint32_t ParentDevInst = 0;
  std::string ParentName;
  std::string ParentInstanceId;
  std::string ControllerPath;
  std::string ParentService;
  std::string ParentClass;
  std::string ParentEnumerator;
  std::vector<_DEVICE_PROPERTIES> ParentProperties;
  SCSI_ADDRESS ControllerScsiAddress{};
  uint8_t ParentHasUiNumber = 0;
  int32_t ParentUiNumber = 0;
  uint8_t ParentHasAddress = 0;
  int32_t ParentAddress = 0;
  _USBDEVICE UsbAttachment;
  std::string ParentLocation;
  std::string ParentDescription;
  int16_t ControllerPort = 0;
  int16_t ControllerPathId = 0;
  int16_t ControllerTargetId = 0;
  int16_t ControllerLun = 0;
  int16_t PciBusNumber = 0;
  uint32_t DevInst = 0;
  std::string Name;
  std::string InstanceId;
  std::string DevicePath;
  std::string Enumerator;
  std::vector<_DEVICE_PROPERTIES> Properties;
  std::string PhysicalDrivePath;
  std::string ReservedText1;
  std::string ReservedText2;
  std::string BusName;
  std::string FriendlyName;
  uint8_t Identified = 0;  // 1 when the drive answered identify; else the six below read "NA"
  std::string Model;
  std::string SerialNumber;
  std::string VendorId;
  std::string ProductId;
  std::string FirmwareRevision;
  std::string AdditionalProductId;
  std::string VendorFirmware;
  std::string ProductRevision;
  std::string DescriptorSerial;
  std::string WorldWideName;
  std::string ChannelService;
  std::string ReservedText3;
  std::string ChannelDescription;
  std::string BusTypeText;
  std::string ControllerMode;
  std::string PortText;
  int16_t Port = 0;
  int16_t PathId = 0;
  int16_t TargetId = 0;
  int16_t Lun = 0;
  uint8_t RemovableMedia = 0;
  uint8_t HasAddress = 0;
  int32_t Address = 0;
  std::vector<std::string> VolumeRoots;  // letter roots of the volumes on this disk ("C:\")
  std::vector<_VOLUME> Volumes;          // every volume with an extent on this disk, all its paths
  uint8_t VolumesComplete = 0;  // 1: every volume of the machine was mapped; 0: some volume's
                                // disks are unknown and it may lie on this disk
  SCSI_ADDRESS ScsiAddress{};
  SCSI_ADDRESS ScsiAddressCopy{};
  std::string Location;
  std::string Description;
  uint8_t HasUiNumber = 0;
  int32_t UiNumber = 0;
  uint8_t ChannelIndex = 0;
  uint8_t HasChannel = 0;
  uint8_t ChannelNumber = 0;
  uint8_t HasIdePorts = 0;
  uint64_t CommandBlockBase = 0;
  uint64_t ControlBlockBase = 0;
  uint8_t ControlBlockLength = 0;
  uint8_t HasExtraRange = 0;
  uint64_t ExtraRangeBase = 0;
  uint64_t ExtraRangeLength = 0;
  uint8_t IsMaster = 0;
  uint8_t IsSystemDisk = 0;
  std::string EepromSerialNumber;
  std::string PcbaNumber;
  uint64_t CapacityBytes = 0;
  uint8_t BrandInPath = 0;
  int32_t CapacityClass = -1;
  std::string AddressText;
  std::string MonitorAddress;
  std::string Title;
  std::string DisplayText;
  int32_t InterfaceIndex = -1;
  uint8_t Present = 0;
  uint8_t Unused[3] = {0, 0, 0};  // 0, 1, 1 on creation; read by nothing
  uint8_t OutRegisters[8] = {};
  uint8_t OutPreviousRegisters[8] = {};
  _IDENTIFY Identify;
  _NVME_CONTROLLER Nvme;  // an NVMe disk's Identify Controller page (BusName "NVMe")
};

// ResetDrive: every field to its starting value.
inline void ResetDrive(_HARD_DRIVE& drive) { drive = _HARD_DRIVE(); }
