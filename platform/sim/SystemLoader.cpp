#include "platform/sim/SystemLoader.h"

#include <stdexcept>

#include "platform/sim/FixtureJson.h"
#include "platform/sim/SimFiles.h"

namespace sim {

using nlohmann::json;

namespace {

constexpr uint32_t kMaxFileBytes = 64u << 20;

void ParseOsRecord(const json& j, OsRecord& os) {
  os.platform = Get<uint32_t>(j, "platform", os.platform);
  os.major = Get<uint32_t>(j, "major", os.major);
  os.minor = Get<uint32_t>(j, "minor", os.minor);
  os.build = Get<uint32_t>(j, "build", os.build);
  os.servicePack = Get<std::string>(j, "servicePack", "");
  os.servicePackMajor = Get<uint16_t>(j, "servicePackMajor", 0);
  os.servicePackMinor = Get<uint16_t>(j, "servicePackMinor", 0);
  os.suiteMask = Get<uint16_t>(j, "suiteMask", os.suiteMask);
  os.productType = Get<uint8_t>(j, "productType", os.productType);
  os.productInfo = Get<uint32_t>(j, "productInfo", os.productInfo);
  os.nativeArchitecture = Get<uint16_t>(j, "nativeArchitecture", os.nativeArchitecture);
  os.wow64 = Get<bool>(j, "wow64", false);
  os.userLanguage = Get<uint16_t>(j, "userLanguage", os.userLanguage);
  os.administrator = Get<bool>(j, "administrator", true);
  os.shutdownPrivilege = Get<bool>(j, "shutdownPrivilege", true);
  static const json kNone = json::object();
  const json* reported = Object(j, "reported");
  os.reportedMajor = Get<uint32_t>(reported ? *reported : kNone, "major", os.major);
  os.reportedMinor = Get<uint32_t>(reported ? *reported : kNone, "minor", os.minor);
  os.reportedBuild = Get<uint32_t>(reported ? *reported : kNone, "build", os.build);
  if (const json* metrics = Object(j, "systemMetrics"))
    for (const auto& [index, value] : metrics->items())
      os.systemMetrics[FittingNumber<int>(json(index))] = Get<int>(*metrics, index.c_str(), 0);
  for (const auto& name : Array(j, "missingExports"))
    os.missingExports.insert(Text(name, "missingExports"));
  if (const json* versions = Object(j, "fileVersions"))
    for (const auto& [path, text] : versions->items())
      os.fileVersions[Lower(path)] = Text(text, "fileVersions");
}

// "HKLM\\path": {"name": "text", number or ["text", ...] (a multi-string)}
void ParseRegistry(const json& j, SystemState& state) {
  for (const auto& [key, values] : j.items()) {
    if (!values.is_object()) throw MemberError(key, "expected an object, got " + Shown(values));
    auto& target = state.registry[Lower(key)];
    for (const auto& [name, value] : values.items()) {
      RegistryValue entry;
      if (value.is_array()) {
        entry.type = REG_MULTI_SZ;
        for (const json& item : value) {
          const std::string text = Text(item, name.c_str());
          entry.data.insert(entry.data.end(), text.begin(), text.end());
          entry.data.push_back(0);
        }
        entry.data.push_back(0);
      } else if (value.is_string() && value.get<std::string>().rfind("0x", 0) != 0) {
        const std::string text = value.get<std::string>();
        entry.type = REG_SZ;
        entry.data.assign(text.begin(), text.end());
        entry.data.push_back(0);
      } else {
        const uint32_t number = Get<uint32_t>(values, name.c_str(), 0);
        entry.type = REG_DWORD;
        for (int i = 0; i < 4; ++i) entry.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
      }
      target[Lower(name)] = entry;
    }
  }
}

ServiceRecord ParseService(const json& j) {
  ServiceRecord service;
  service.name = Get<std::string>(j, "name", "");
  if (service.name.empty()) throw std::runtime_error("a service without a name");
  service.displayName = Get<std::string>(j, "displayName", service.name);
  service.binaryPath = Get<std::string>(j, "binaryPath", "");
  service.type = Get<uint32_t>(j, "type", 1);
  service.startType = Get<uint32_t>(j, "startType", 3);
  service.running = Get<bool>(j, "running", false);
  return service;
}

PciFunction ParsePci(const json& j) {
  PciFunction pci;
  pci.bus = Get<uint8_t>(j, "bus", 0);
  pci.device = Get<uint8_t>(j, "device", 0);
  pci.function = Get<uint8_t>(j, "function", 0);
  if (j.contains("config")) {
    const auto bytes = ParseHex(Get<std::string>(j, "config", ""));
    if (bytes.size() > 256) throw std::runtime_error("pci config space over 256 bytes");
    std::copy(bytes.begin(), bytes.end(), pci.config.begin());
  }
  auto put = [&pci](size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) pci.config[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  if (j.contains("vendorId")) put(0x00, Get<uint16_t>(j, "vendorId", 0), 2);
  if (j.contains("deviceId")) put(0x02, Get<uint16_t>(j, "deviceId", 0), 2);
  if (j.contains("classCode")) {
    const uint32_t classCode = Get<uint32_t>(j, "classCode", 0);
    if (classCode > 0xFFFFFF) throw MemberError("classCode", "does not fit 24 bits");
    put(0x09, classCode, 3);
  }
  if (j.contains("headerType")) put(0x0E, Get<uint8_t>(j, "headerType", 0), 1);
  if (j.contains("secondaryBus")) {  // a bridge: primary, secondary and subordinate bus
    const uint8_t secondary = Get<uint8_t>(j, "secondaryBus", 0);
    put(0x18, pci.bus | secondary << 8 | secondary << 16, 3);
  }
  // The capability list in list order; each entry lies in the device-specific area and
  // leaves room for its header (and a PCI Express entry for its Link Status).
  const json& capabilities = Array(j, "capabilities");
  for (size_t i = 0; i < capabilities.size(); ++i) {
    const json& entry = capabilities[i];
    const uint8_t at = Get<uint8_t>(entry, "at", 0), id = Get<uint8_t>(entry, "id", 0);
    const int size = id == 0x10 ? 0x14 : 2;
    if (at < 0x40 || at % 4 != 0 || at + size > 256)
      throw MemberError("capabilities", "an entry at " + std::to_string(at) +
                                            " is not a dword in bytes 0x40 to 0xFF");
    if (i == 0) put(0x34, at, 1), put(0x06, 0x10, 1);  // status: capability list present
    put(at, id, 1);
    put(at + 1, i + 1 < capabilities.size() ? Get<uint8_t>(capabilities[i + 1], "at", 0) : 0, 1);
    if (entry.contains("linkStatus")) put(at + 0x12, Get<uint16_t>(entry, "linkStatus", 0), 2);
  }
  return pci;
}

}  // namespace

void ParseSystem(const json& root, Machine& machine) {
  SystemState& state = machine.system;
  if (const json* os = Object(root, "os")) ParseOsRecord(*os, state.version);
  InitSystemState(state);
  DefaultSystemPartition(machine);
  if (const json* registry = Object(root, "registry")) ParseRegistry(*registry, state);
  for (const auto& s : Array(root, "services")) {
    ServiceRecord service = ParseService(s);
    state.services[Lower(service.name)] = service;
  }
  for (const auto& f : Array(root, "files")) {
    std::vector<uint8_t> bytes = ParseHex(Get<std::string>(f, "hex", ""));
    const uint32_t size = Get<uint32_t>(f, "size", 0);
    if (size > kMaxFileBytes) throw MemberError("size", "a simulated file is at most 64 MiB");
    bytes.resize(std::max<size_t>(bytes.size(), size), 0);
    const std::string path = Get<std::string>(f, "path", "");
    if (path.empty()) throw std::runtime_error("a file without a path");
    AddFile(machine, path, std::move(bytes));
  }
  for (const auto& p : Array(root, "pci")) state.pci.push_back(ParsePci(p));
  for (const auto& f : Array(root, "signedFiles")) {
    const std::string name = Get<std::string>(f, "name", "");
    const std::string signer = Get<std::string>(f, "signer", "");
    if (name.empty() || signer.empty())
      throw std::runtime_error("a signed file needs a name and a signer");
    state.signedFiles[Lower(name)] = signer;
  }
}

}  // namespace sim
