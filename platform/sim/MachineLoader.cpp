// Reads a machine fixture (machines/*.json) into a Machine.
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/sim/DriveFeaturesLoader.h"
#include "platform/sim/FixtureJson.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/MachineParts.h"
#include "platform/sim/SystemLoader.h"

namespace sim {

using nlohmann::json;

namespace {

// Far above any fixture a machine needs.
constexpr size_t kMaxFixtureBytes = 4u << 20;

IdentifyParameters ParseIdentify(const json& j) {
  IdentifyParameters fields;
  fields.model = Get<std::string>(j, "model", "");
  fields.serial = Get<std::string>(j, "serial", "");
  fields.firmware = Get<std::string>(j, "firmware", "");
  fields.additionalProductId = Get<std::string>(j, "additionalProductId", "");
  fields.worldWideName = Get<std::string>(j, "worldWideName", "0000000000000000");
  fields.max28 = Get<uint32_t>(j, "max28", 0x0FFFFFFF);
  fields.max48 = Get<uint64_t>(j, "max48", 0);
  fields.lba48 = Get<bool>(j, "lba48", true);
  fields.rotationRate = Get<uint16_t>(j, "rotationRate", 1);
  fields.signature = Get<bool>(j, "signature", true);
  if (const json* s = Object(j, "security")) {
    fields.securitySupported = Get<bool>(*s, "supported", false);
    fields.securityEnabled = Get<bool>(*s, "enabled", false);
    fields.locked = Get<bool>(*s, "locked", false);
    fields.frozen = Get<bool>(*s, "frozen", false);
    fields.countExpired = Get<bool>(*s, "countExpired", false);
    fields.levelMaximum = Get<bool>(*s, "levelMaximum", false);
    fields.eraseTimeWord = Get<uint16_t>(*s, "eraseTimeWord", 0);
    fields.enhancedEraseTimeWord = Get<uint16_t>(*s, "enhancedEraseTimeWord", 0);
  }
  return fields;
}

void ParseFaults(const json& j, FaultList& faults) {
  for (const auto& f : j) {
    FaultRule rule;
    rule.site = ParseFaultSite(Get<std::string>(f, "site", "command"));
    rule.kind = ParseFaultKind(Get<std::string>(f, "kind", "fail"));
    if (!FaultApplies(rule.site, rule.kind))
      throw std::runtime_error("fault \"" + Get<std::string>(f, "kind", "fail") +
                               "\" does nothing at the site \"" +
                               Get<std::string>(f, "site", "command") + "\"");
    if (f.contains("command")) rule.command = Get<uint8_t>(f, "command", 0);
    rule.ioctl = Get<uint32_t>(f, "ioctl", 0);
    rule.error = Get<uint32_t>(f, "error", ERROR_GEN_FAILURE);
    rule.seconds = Seconds(f, "seconds", 0.0);
    rule.realSeconds = Seconds(f, "realSeconds", 0.0);
    if (rule.realSeconds > 0 && rule.kind != FaultKind::Stall)
      throw MemberError("realSeconds", "is the real time of a \"stall\" fault only");
    rule.times = Get<int>(f, "times", -1);
    if (rule.times < -1) throw MemberError("times", "is -1 (always) or a count");
    rule.skip = Get<uint32_t>(f, "skip", 0);
    rule.data = ParseHex(Get<std::string>(f, "data", ""));
    faults.Add(rule);
  }
}

void ParseDiskMembers(const json& j, DiskDeviceModel& disk) {
  for (const auto& p : Array(j, "paths")) disk.paths.push_back(Text(p, "paths"));
  if (disk.paths.empty()) throw MemberError("paths", "a disk needs at least one path");
  disk.bus = Get<std::string>(j, "bus", "SATA");
  for (const auto& route : Array(j, "routes")) disk.routes.push_back(Text(route, "routes"));
  if (!j.contains("routes")) disk.routes = {"ata"};
  if (j.contains("identifyRaw")) {
    auto bytes = ParseHex(Get<std::string>(j, "identifyRaw", ""));
    if (bytes.size() != 512) throw MemberError("identifyRaw", "is not 512 bytes");
    std::copy(bytes.begin(), bytes.end(), disk.drive.identify.begin());
  } else if (const json* id = Object(j, "identify")) {
    disk.drive.identify = BuildIdentify(ParseIdentify(*id));
  }
  const std::string senseFormat = Get<std::string>(j, "senseFormat", "descriptor");
  if (senseFormat != "descriptor" && senseFormat != "fixed")
    throw MemberError("senseFormat", "is \"descriptor\" or \"fixed\"");
  disk.descriptorSense = senseFormat == "descriptor";
  ParseFaults(Array(j, "faults"), disk.faults);
  ParseStorageIdentity(j, disk);
  ParseNvme(j, disk);           // after the storage identity: the namespace follows its LUN
  ParseDriveFeatures(j, disk);  // after the controller: an NVMe disk's geometry is its namespace
  ParseSelfTest(j, disk);       // after the controller and the drive's identify data
}

std::unique_ptr<DiskDeviceModel> ParseDisk(const json& j) {
  auto disk = std::make_unique<DiskDeviceModel>();
  disk->id = Get<std::string>(j, "id", "");
  if (disk->id.empty()) throw std::runtime_error("a disk without an id");
  try {
    ParseDiskMembers(j, *disk);
  } catch (const std::exception& e) {
    throw std::runtime_error("disk \"" + disk->id + "\": " + e.what());
  }
  return disk;
}

// A path of a volume ends with a backslash, as Windows gives it: "C:\" or "D:\data\".
std::string VolumePath(const json& item, const char* member) {
  std::string path = Text(item, member);
  if (path.size() < 3 || path[1] != ':' || path.back() != '\\')
    throw MemberError(member, "\"" + path + "\" is not a drive root or folder ending in \\");
  return path;
}

Volume ParseVolume(const json& j) {
  Volume volume;
  if (j.contains("root")) volume.root = VolumePath(j["root"], "root");
  for (const auto& folder : Array(j, "mountFolders"))
    volume.folders.push_back(VolumePath(folder, "mountFolders"));
  if (j.contains("disk")) volume.disks.push_back(Get<std::string>(j, "disk", ""));
  for (const auto& disk : Array(j, "disks")) volume.disks.push_back(Text(disk, "disks"));
  if (volume.root.empty() && volume.disks.empty())
    throw std::runtime_error("a volume with neither a root nor a disk");
  volume.name = Get<std::string>(j, "name", "");
  volume.ntName = Get<std::string>(j, "ntName", "");
  volume.totalBytes = Get<uint64_t>(j, "totalBytes", 0);
  volume.freeBytes = Get<uint64_t>(j, "freeBytes", 0);
  volume.driveType = ParseDriveType(Get<std::string>(j, "type", "fixed"));
  volume.openFiles = Get<bool>(j, "openFiles", false);
  ParseFaults(Array(j, "faults"), volume.faults);
  return volume;
}

}  // namespace

std::unique_ptr<Machine> ParseMachine(const std::string& jsonText) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("machine fixture is not JSON: ") + e.what());
  }
  if (!root.is_object())
    throw std::runtime_error("machine fixture is not a JSON object but " + Shown(root));
  auto machine = std::make_unique<Machine>();
  try {
    for (const auto& d : Array(root, "disks")) machine->devices.push_back(ParseDisk(d));
    for (const auto& v : Array(root, "volumes")) machine->volumes.push_back(ParseVolume(v));
    AddVolumeDevices(*machine);
    ParseDeviceTree(root, *machine);
    ParseUsbStack(root, *machine);
    ParseSystem(root, *machine);
    RegisterFsutil(*machine);
    ParseTimedEvents(root, *machine);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("machine fixture is malformed: ") + e.what());
  }
  return machine;
}

void LoadMachine(const std::string& nameOrPath) {
  if (const std::string* text = EmbeddedMachine(nameOrPath)) {
    SetCurrent(ParseMachine(*text));
    return;
  }
  std::ifstream file(nameOrPath, std::ios::binary);
  if (!file) throw std::runtime_error("no machine fixture named or at: " + nameOrPath);
  // At most one byte past the limit is read: a device such as /dev/zero never ends.
  std::string text(kMaxFixtureBytes + 1, '\0');
  file.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > kMaxFixtureBytes)
    throw std::runtime_error("machine fixture larger than " + std::to_string(kMaxFixtureBytes) +
                             " bytes: " + nameOrPath);
  SetCurrent(ParseMachine(text));
}

}  // namespace sim
