#include "platform/sim/DriveFeaturesLoader.h"

#include "platform/sim/FixtureJson.h"

namespace sim {

using nlohmann::json;

namespace {

Page RawPage(const json& value, const std::string& what) {
  auto bytes = ParseHex(value.get<std::string>());
  if (bytes.size() != 512) throw std::runtime_error(what + " is not 512 bytes");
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
    vendor.answers[kVendorFirmwareRequest] = VendorFirmwarePage(j["firmwareName"]);
  if (j.contains("linkSpeed"))
    vendor.answers[kLinkSpeedRequest] = VendorValuePage(Get<uint32_t>(j, "linkSpeed", 0), magic);
  if (j.contains("reservedSpace"))
    vendor.answers[kReservedSpaceRequest] =
        VendorValuePage(Get<uint32_t>(j, "reservedSpace", 0), magic);
  if (auto h = j.find("hardwareModel"); h != j.end()) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (auto p = h->find("pairs"); p != h->end())
      for (const auto& pair : *p) pairs.emplace_back(pair.at(0), pair.at(1));
    vendor.answers[kHardwareModelRequest] = HardwareModelPage(
        Get<std::string>(*h, "model", ""), Get<std::string>(*h, "version", ""), pairs);
  }
  if (auto e = j.find("eeprom"); e != j.end())
    vendor.eepromPages[1] = EepromPage(Get<std::string>(*e, "worldWideName", ""),
                                       Get<std::string>(*e, "serial", ""),
                                       Get<std::string>(*e, "pcba", ""));
  if (auto raw = j.find("eepromRaw"); raw != j.end())
    vendor.eepromPages[1] = RawPage(*raw, "eepromRaw");
}

// "smart": {"enabled": false, "rejects": ["0xD1"], "attributes": [{"id": "0x09",
//   "flags": "0x32", "current": 100, "worst": 100, "raw": 1234, "threshold": 0}]}
void ParseSmart(const json& j, SmartState& smart) {
  smart.supported = true;
  smart.enabled = Get<bool>(j, "enabled", false);
  if (auto r = j.find("rejects"); r != j.end())
    for (const auto& features : *r) smart.rejected.push_back(static_cast<uint8_t>(Number(features)));
  if (auto a = j.find("attributes"); a != j.end())
    for (const auto& entry : *a) {
      SmartAttribute attribute;
      attribute.id = Get<uint8_t>(entry, "id", 0);
      attribute.flags = Get<uint16_t>(entry, "flags", 0);
      attribute.current = Get<uint8_t>(entry, "current", 100);
      attribute.worst = Get<uint8_t>(entry, "worst", attribute.current);
      attribute.raw = Get<uint64_t>(entry, "raw", 0) & 0xFFFFFFFFFFFFull;
      attribute.reserved = Get<uint8_t>(entry, "reserved", 0);
      attribute.threshold = Get<uint8_t>(entry, "threshold", 0);
      smart.attributes.push_back(attribute);
    }
}

}  // namespace

void ParseDriveFeatures(const json& disk, DiskDeviceModel& model) {
  if (auto v = disk.find("vendor"); v != disk.end()) ParseVendor(*v, model.drive.vendor);
  if (auto s = disk.find("smart"); s != disk.end()) ParseSmart(*s, model.drive.smart);
}

}  // namespace sim
