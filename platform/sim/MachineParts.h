// Fixture parsing of the machine's parts beyond the disks, each in its own file and
// called from ParseMachine.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/sim/Machine.h"

namespace sim {

// A disk's "storage" member (StorageLoader.cpp).
void ParseStorageIdentity(const nlohmann::json& disk, DiskDeviceModel& model);
// A disk's "nvme" member (NvmeLoader.cpp).
void ParseNvme(const nlohmann::json& disk, DiskDeviceModel& model);
// A disk's "selfTest" member (SelfTestLoader.cpp), after its identify data and "nvme".
void ParseSelfTest(const nlohmann::json& disk, DiskDeviceModel& model);
// A volume's "type" text as a GetDriveTypeA value (StorageLoader.cpp).
uint32_t ParseDriveType(const std::string& type);
// Names each volume but a remote one and adds its device (by name, and "\\.\X:" when it
// has a letter) and its root directory (StorageLoader.cpp).
void AddVolumeDevices(Machine& machine);
// HKLM\SYSTEM\Setup SystemPartition, as Windows' set-up writes it: the NT name of the
// volume of the Windows folder, the PC booting from the disk Windows runs from. A fixture's
// "registry" may name another volume (StorageLoader.cpp).
void DefaultSystemPartition(Machine& machine);
// Top-level "deviceTree", "computerName", "connectFails" (DeviceTreeLoader.cpp).
void ParseDeviceTree(const nlohmann::json& root, Machine& machine);
// Top-level "usb" (UsbLoader.cpp).
void ParseUsbStack(const nlohmann::json& root, Machine& machine);
// Top-level "events" and the disks' "plugged", once the rest of the machine stands
// (TimedEventLoader.cpp).
void ParseTimedEvents(const nlohmann::json& root, Machine& machine);

}  // namespace sim
