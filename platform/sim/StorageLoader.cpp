// Fixture parsing of what the storage stack reports about disks and volumes.
#include <cstdio>
#include <set>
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

namespace {

// A name of the form Windows gives, made from the volume's place in the fixture.
std::string DefaultVolumeName(size_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "\\\\?\\Volume{6b657374-7265-6c00-0000-%012zx}\\",
                index + 1);
  return name;
}

}  // namespace

void AddVolumeDevices(Machine& machine) {
  std::set<std::string> names, ntNames;
  for (const Volume& volume : machine.volumes)
    if (!volume.ntName.empty() && !ntNames.insert(Lower(volume.ntName)).second)
      throw std::runtime_error("two volumes with the NT name " + volume.ntName);
  int nextNumber = 1;  // a generated NT name never repeats one the fixture gave
  for (size_t i = 0; i < machine.volumes.size(); ++i) {
    Volume& volume = machine.volumes[i];
    // A network drive has a letter but is no volume of this machine's mount manager.
    if (volume.driveType == DRIVE_REMOTE) continue;
    for (const std::string& disk : volume.disks)
      if (!machine.Disk(disk))
        throw std::runtime_error("a volume on the disk \"" + disk + "\", which the machine lacks");
    if (volume.name.empty()) volume.name = DefaultVolumeName(i);
    if (volume.name.rfind("\\\\?\\Volume{", 0) != 0 || volume.name.back() != '\\')
      throw std::runtime_error("volume name \"" + volume.name + "\" is not \\\\?\\Volume{GUID}\\");
    if (!names.insert(Lower(volume.name)).second)
      throw std::runtime_error("two volumes named " + volume.name);
    while (volume.ntName.empty()) {
      const std::string generated = "\\Device\\HarddiskVolume" + std::to_string(nextNumber++);
      if (ntNames.insert(Lower(generated)).second) volume.ntName = generated;
    }
    const std::string name = volume.name.substr(0, volume.name.size() - 1);
    auto device = std::make_unique<VolumeDevice>();
    device->id = "volume " + (volume.root.empty() ? name : volume.root.substr(0, 2));
    if (!volume.root.empty()) device->paths.push_back("\\\\.\\" + volume.root.substr(0, 2));
    device->paths.push_back(name);
    device->disks = volume.disks;
    device->totalBytes = volume.totalBytes;
    device->openFiles = volume.openFiles;
    device->faults = volume.faults;
    auto directory = std::make_unique<VolumeRootDirectory>();
    directory->id = "root directory of " + device->id;
    directory->paths.push_back(volume.name);
    directory->disks = volume.disks;
    machine.devices.push_back(std::move(device));
    machine.devices.push_back(std::move(directory));
  }
}

void DefaultSystemPartition(Machine& machine) {
  const std::string windowsRoot = machine.system.WindowsFolder().substr(0, 3);
  for (const Volume& volume : machine.volumes) {
    if (volume.name.empty() || Lower(volume.root) != Lower(windowsRoot)) continue;
    RegistryValue value;
    value.type = REG_SZ;
    value.data.assign(volume.ntName.begin(), volume.ntName.end());
    value.data.push_back(0);
    machine.system.registry["hklm\\system\\setup"]["systempartition"] = value;
    return;
  }
}

}  // namespace sim
