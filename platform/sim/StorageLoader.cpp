// Fixture parsing of what the storage stack reports about disks and volumes.
#include <stdexcept>

#include "platform/sim/FixtureJson.h"
#include "platform/sim/MachineParts.h"
#include "platform/sim/VolumeDevice.h"

namespace sim {

namespace {

// Decimal digits as a drive number, or -1 when they are not one.
int DriveNumberOf(const std::string& digits) {
  if (digits.empty() || digits.size() > 6) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  return std::stoi(digits);
}

// The N of a "\\.\PhysicalDriveN" path among the disk's paths, or -1.
int PhysicalDriveNumber(const DiskDeviceModel& disk) {
  static const std::string kPrefix = "\\\\.\\PhysicalDrive";
  for (const auto& path : disk.paths)
    if (path.size() > kPrefix.size() && path.compare(0, kPrefix.size(), kPrefix) == 0)
      return DriveNumberOf(path.substr(kPrefix.size()));
  return -1;
}

}  // namespace

void ParseStorageIdentity(const nlohmann::json& disk, DiskDeviceModel& model) {
  StorageIdentity& s = model.storage;
  const int number = PhysicalDriveNumber(model);
  s.busType = BusTypeOfText(model.bus);
  s.deviceNumber = number < 0 ? 0 : static_cast<uint32_t>(number);
  s.targetId = static_cast<uint8_t>(s.deviceNumber);
  const nlohmann::json* storage = Object(disk, "storage");
  if (!storage) return;
  const nlohmann::json& j = *storage;
  s.busType = Get<uint32_t>(j, "busType", s.busType);
  s.removable = Get<bool>(j, "removable", false);
  s.descriptorFails = Get<bool>(j, "descriptorFails", false);
  s.vendor = Get<std::string>(j, "vendor", "");
  s.product = Get<std::string>(j, "product", "");
  s.revision = Get<std::string>(j, "revision", "");
  s.serial = Get<std::string>(j, "serial", "");
  s.deviceNumber = Get<uint32_t>(j, "deviceNumber", s.deviceNumber);
  if (const nlohmann::json* a = Object(j, "scsiAddress")) {
    s.port = Get<uint8_t>(*a, "port", 0);
    s.pathId = Get<uint8_t>(*a, "path", 0);
    s.targetId = Get<uint8_t>(*a, "target", 0);
    s.lun = Get<uint8_t>(*a, "lun", 0);
  }
}

uint32_t ParseDriveType(const std::string& type) {
  if (type == "fixed") return DRIVE_FIXED;
  if (type == "removable") return DRIVE_REMOVABLE;
  if (type == "ramdisk") return DRIVE_RAMDISK;
  if (type == "remote") return DRIVE_REMOTE;
  if (type == "cdrom") return DRIVE_CDROM;
  throw std::runtime_error("unknown volume type: " + type);
}

void AddVolumeDevices(Machine& machine) {
  for (const auto& volume : machine.volumes) {
    if (volume.disk.empty() || volume.root.size() < 2) continue;
    auto device = std::make_unique<VolumeDevice>();
    device->id = "volume " + volume.root.substr(0, 2);
    device->paths.push_back("\\\\.\\" + volume.root.substr(0, 2));
    device->disk = volume.disk;
    device->openFiles = volume.openFiles;
    machine.devices.push_back(std::move(device));
  }
}

}  // namespace sim
