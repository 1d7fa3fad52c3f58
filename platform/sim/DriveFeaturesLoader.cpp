#include "platform/sim/DriveFeaturesLoader.h"

#include "platform/sim/FixtureJson.h"

namespace sim {

using nlohmann::json;

namespace {

Page RawPage(const json& object, const char* key) {
  auto bytes = ParseHex(Get<std::string>(object, key, ""));
  if (bytes.size() != 512) throw MemberError(key, "is not 512 bytes");
  Page page;
  std::copy(bytes.begin(), bytes.end(), page.begin());
  return page;
}

// "vendor": {"firmwareName", "linkSpeed", "reservedSpace", "headerMagic",
//            "hardwareModel": {"model", "version", "pairs": [[name, value], ...]},
//            "eeprom": {"worldWideName", "serial", "pcba"} or "eepromRaw": hex}
void ParseVendor(const json& j, VendorState& vendor) {
  vendor.supported = true;
  const std::string magic = Get<std::string>(j, "headerMagic", "TsRn");
  if (j.contains("firmwareName"))
    vendor.answers[kVendorFirmwareRequest] =
        VendorFirmwarePage(Get<std::string>(j, "firmwareName", ""));
  if (j.contains("linkSpeed"))
    vendor.answers[kLinkSpeedRequest] = VendorValuePage(Get<uint32_t>(j, "linkSpeed", 0), magic);
  if (j.contains("reservedSpace"))
    vendor.answers[kReservedSpaceRequest] =
        VendorValuePage(Get<uint32_t>(j, "reservedSpace", 0), magic);
  if (const json* h = Object(j, "hardwareModel")) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& pair : Array(*h, "pairs")) {
      if (!pair.is_array() || pair.size() != 2)
        throw MemberError("pairs", "expected [name, value] pairs, got " + Shown(pair));
      pairs.emplace_back(Text(pair[0], "pairs"), Text(pair[1], "pairs"));
    }
    vendor.answers[kHardwareModelRequest] = HardwareModelPage(
        Get<std::string>(*h, "model", ""), Get<std::string>(*h, "version", ""), pairs);
  }
  if (const json* e = Object(j, "eeprom"))
    vendor.eepromPages[1] = EepromPage(Get<std::string>(*e, "worldWideName", ""),
                                       Get<std::string>(*e, "serial", ""),
                                       Get<std::string>(*e, "pcba", ""));
  if (j.contains("eepromRaw")) vendor.eepromPages[1] = RawPage(j, "eepromRaw");
}

// "smart": {"enabled": true, "rejects": ["0xD1"], "attributes": [{"id": "0x09",
//   "flags": "0x32", "current": 100, "worst": 100, "raw": 1234, "threshold": 0}]}
void ParseSmart(const json& j, SmartState& smart) {
  smart.supported = true;
  smart.enabled = Get<bool>(j, "enabled", true);  // drives ship with S.M.A.R.T. on
  for (const auto& features : Array(j, "rejects")) {
    try {
      smart.rejected.push_back(FittingNumber<uint8_t>(features));
    } catch (const std::runtime_error& e) {
      throw MemberError("rejects", e.what());
    }
  }
  for (const auto& entry : Array(j, "attributes")) {
    SmartAttribute attribute;
    attribute.id = Get<uint8_t>(entry, "id", 0);
    attribute.flags = Get<uint16_t>(entry, "flags", 0);
    attribute.current = Get<uint8_t>(entry, "current", 100);
    attribute.worst = Get<uint8_t>(entry, "worst", attribute.current);
    attribute.raw = Get<uint64_t>(entry, "raw", 0);
    if (attribute.raw > 0xFFFFFFFFFFFFull) throw MemberError("raw", "does not fit 48 bits");
    attribute.reserved = Get<uint8_t>(entry, "reserved", 0);
    attribute.threshold = Get<uint8_t>(entry, "threshold", 0);
    smart.attributes.push_back(attribute);
  }
}

// The security state starts from identify word 128; "security": {"userPassword",
// "masterPassword", "eraseSeconds", "enhancedEraseSeconds", "eraseRealSeconds"} adds what identify cannot say.
void ParseSecurity(const json& disk, AtaDrive& drive) {
  SecurityState& s = drive.security;
  s.LoadFromIdentify(drive.identify);
  const json* j = Object(disk, "security");
  if (!j) return;
  s.userPassword = PasswordBytes(Get<std::string>(*j, "userPassword", ""));
  s.masterPassword = PasswordBytes(Get<std::string>(*j, "masterPassword", ""));
  s.eraseSeconds = Seconds(*j, "eraseSeconds", s.eraseSeconds);
  s.enhancedEraseSeconds = Seconds(*j, "enhancedEraseSeconds", s.enhancedEraseSeconds);
  s.eraseRealSeconds = Seconds(*j, "eraseRealSeconds", 0);
}

uint64_t Word(const Page& data, int n) { return data[2 * n] | data[2 * n + 1] << 8; }

// "geometry": {"cylinders", "tracksPerCylinder", "sectorsPerTrack", "bytesPerSector"}; a
// disk without one reports whole cylinders of 255 x 63 sectors of its identify capacity
// (an NVMe disk: of its namespace).
void ParseGeometry(const json& disk, DiskDeviceModel& model) {
  DiskGeometryParameters& g = model.geometry;
  if (const json* j = Object(disk, "geometry")) {
    g.cylinders = Get<uint64_t>(*j, "cylinders", 0);
    g.tracksPerCylinder = Get<uint32_t>(*j, "tracksPerCylinder", g.tracksPerCylinder);
    g.sectorsPerTrack = Get<uint32_t>(*j, "sectorsPerTrack", g.sectorsPerTrack);
    g.bytesPerSector = Get<uint32_t>(*j, "bytesPerSector", g.bytesPerSector);
    return;
  }
  if (model.nvme.present) {
    g.bytesPerSector = model.nvme.blockBytes;
    g.cylinders = model.nvme.namespaceBlocks / (uint64_t(g.tracksPerCylinder) * g.sectorsPerTrack);
    return;
  }
  const Page& id = model.drive.identify;
  uint64_t sectors = Word(id, 60) | Word(id, 61) << 16;
  if (Word(id, 83) & 0x0400)
    sectors = Word(id, 100) | Word(id, 101) << 16 | Word(id, 102) << 32 | Word(id, 103) << 48;
  g.cylinders = sectors / (uint64_t(g.tracksPerCylinder) * g.sectorsPerTrack);
}

}  // namespace

void ParseDriveFeatures(const json& disk, DiskDeviceModel& model) {
  if (const json* v = Object(disk, "vendor")) ParseVendor(*v, model.drive.vendor);
  if (const json* s = Object(disk, "smart")) ParseSmart(*s, model.drive.smart);
  ParseSecurity(disk, model.drive);
  ParseGeometry(disk, model);
  if (disk.contains("trim"))
    model.trim = Get<bool>(disk, "trim", false) ? TrimProperty::Enabled : TrimProperty::Disabled;
}

}  // namespace sim
