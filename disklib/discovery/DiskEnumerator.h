// The discovery object: walks the device tree, the storage adapters and the USB tree and
// builds one _HARD_DRIVE record per disk the system exposes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/DeviceNode.h"
#include "disklib/discovery/HardDrive.h"
#include "disklib/discovery/MachineVolumes.h"
#include "disklib/system/OS.h"
#include "disklib/usb/UsbDevice.h"
#include "platform/wintypes.h"

class DiskEnumerator {
 public:
  DiskEnumerator();
  ~DiskEnumerator();
  DiskEnumerator(const DiskEnumerator&) = delete;
  DiskEnumerator& operator=(const DiskEnumerator&) = delete;

  void DisableFirmwareFilter() { FirmwareFilter = false; }
  // Called with the drives identified so far each time the scan has identified one more.
  using DrivesFiled = std::function<void(const std::vector<_HARD_DRIVE>& sofar)>;
  // Fills `drives` with the disks of a fresh scan; false only on an unexpected failure.
  bool Scan(std::vector<_HARD_DRIVE>& drives, const DrivesFiled& filed = nullptr);

  // --- Steps of the scan (DiskEnumerator.cpp, DeviceTreeWalk.cpp, ScanDisk.cpp)
  void RescanHardware();
  void CollectUsbDevices();
  CONFIGRET WalkDeviceTree();
  void ScanDisk(_DEVICE_NODE& parent, size_t childIndex);

  // --- Paths, addresses and properties (DiskPaths.cpp)
  static std::string MakeInterfacePath(const std::string& instanceId, const std::string& guid);
  bool GetScsiAddress(const std::string& path, SCSI_ADDRESS& address, int16_t& pathId,
                      int16_t& lun, int16_t& targetId, int16_t& port);
  static bool QueryDeviceDescriptor(HANDLE drive, uint8_t (&descriptor)[256]);
  static int FindBusNumber(DEVINST node);
  int FindInterfaceIndex(DEVINST node);
  void FindIdeChannel(_HARD_DRIVE& drive, const _DEVICE_NODE& parent);

  // --- Firmware revision (DiskEnumerator.cpp): sets CustomerCode and FirmwareFormat.
  int32_t DecodeFirmwareRevision(const std::string& text);

  // --- Volumes (Volumes.cpp)
  bool FindPhysicalDrive(const std::string& devicePath, std::string& physicalDrivePath);
  // Every volume of the machine as the last scan mapped it, letter or not.
  const std::vector<_VOLUME>& MachineVolumes() const { return machineVolumes_.volumes; }
  // Whether the last scan mapped every volume of the machine to its disks.
  bool MachineVolumesComplete() const { return machineVolumes_.complete; }
  // Frees the volume list until the next scan reads it again.
  void ForgetVolumes() { machineVolumes_ = MachineVolumeList(); }

  std::unique_ptr<UsbDevice> Usb;
  std::vector<_USBDEVICE> UsbDevices;
  std::vector<std::string> UsbPortPaths;
  HMACHINE Machine = nullptr;
  _DEVICE_NODE RootNode;
  std::string SystemRoot;
  std::vector<_HARD_DRIVE> Drives;
  char MachineName[260] = {};
  int32_t LastOpenError = 0;
  bool SortByAddress = true;
  SP_CLASSIMAGELIST_DATA ClassImageList{};
  bool ExcludeUsb = false;
  bool FirmwareFilter = true;
  bool ExcludeRemovable = true;
  std::unique_ptr<DiskDevice> Device;
  OS System;
  std::string OsDescription;
  std::string OsName;
  std::string OsArchitecture;
  bool Is64Bit = false;
  int32_t OsVersion = 0;
  std::string FirmwareText;
  int32_t CustomerCode = 255;
  int32_t FirmwareFormat = 0;
  // With KeepCommandLogs on, the scan keeps the command log of every drive, by device path.
  bool KeepCommandLogs = false;
  std::map<std::string, CommandLog> CommandLogs;
  // The scan's own log: one line per disk the last scan left out, with the reason, and one
  // per volume whose disks could not be read. Kept for support transcripts; the window
  // never shows it.
  CommandLog ScanLog;
  // The window rebuilds its drive list under this lock; no operation here enters it.
  std::recursive_mutex CriticalSection;

 private:
  // The reason a step of ScanDisk leaves the disk out; empty when the disk goes on.
  using ScanReason = std::optional<std::string>;
  // What the storage device descriptor said (ScanDisk step 7).
  struct DescriptorReading {
    std::string bus = "Unknown";
    std::string unknownBecause;  // why the bus is unknown, should it stay so
    uint8_t bytes[256] = {};
    STORAGE_DEVICE_DESCRIPTOR header{};
  };
  // The steps of ScanDisk (ScanDisk.cpp), in order.
  ScanReason ScanDiskSteps(_DEVICE_NODE& parent, const _DEVICE_NODE& disk,
                           const std::string& path);
  ScanReason MarkKnownDrive(const std::string& path);
  void ReadParent(_HARD_DRIVE& drive, const _DEVICE_NODE& parent);
  void ReadController(_HARD_DRIVE& drive);
  void ReadDiskNode(_HARD_DRIVE& drive, const _DEVICE_NODE& disk);
  ScanReason MatchVolumes(_HARD_DRIVE& drive);
  ScanReason ReadDescriptor(_HARD_DRIVE& drive, const _DEVICE_NODE& parent,
                            DescriptorReading& reading);
  ScanReason SettleBus(_HARD_DRIVE& drive, DescriptorReading& reading);
  ScanReason ReadAddress(_HARD_DRIVE& drive, const _DEVICE_NODE& parent, const std::string& bus);
  void FileDrive(_HARD_DRIVE&& drive);

  void WalkSiblings(_DEVICE_NODE& parent, DEVINST first);
  // Steps 12 to 16 of ScanDisk: capacity, brand, identify, vendor firmware, customer code
  // and EEPROM. Returns how many of the two firmware decodings found no customer mark.
  int QueryDrive(_HARD_DRIVE& drive, std::string& busText);
  void ReadEeprom(_HARD_DRIVE& drive, const std::string& busText);
  // Step 13 of an NVMe disk: the Identify Controller page instead of the ATA identify.
  bool IdentifyNvme(_HARD_DRIVE& drive);
  void KeepLog(const std::string& devicePath, const CommandLog& log);
  void ReadOperatingSystem();
  void IndexDiskInterfaces();

  bool haveClassImages_ = false;
  // Per scan: the volume list is read once and the disk interface list indexed once, so
  // the scan's cost grows linearly with the machine.
  bool volumesCollected_ = false;
  DrivesFiled filed_;  // of the scan running
  MachineVolumeList machineVolumes_;
  std::unordered_map<DEVINST, int> interfaceIndex_;
  bool interfacesIndexed_ = false;
};
