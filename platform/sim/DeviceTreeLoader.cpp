// Fixture parsing of the simulated device tree (format in DeviceTree.h).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "platform/sim/FixtureJson.h"
#include "platform/sim/MachineParts.h"

namespace sim {

namespace {

// An adapter that opens by its interface paths and answers its SCSI address.
class AdapterDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override {
    if (call.code != IOCTL_SCSI_GET_ADDRESS) {
      machine.Log(id, "control code not supported by an adapter");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
    }
    if (!call.out || call.outSize < sizeof(SCSI_ADDRESS)) {
      call.error = ERROR_INSUFFICIENT_BUFFER;
      return false;
    }
    SCSI_ADDRESS address{};
    address.Length = sizeof address;
    address.PortNumber = port;
    std::memcpy(call.out, &address, sizeof address);
    call.returned = sizeof address;
    return true;
  }
  uint8_t port = 0;
};

struct ClassGuidRow {
  const char* name;
  const char* guid;
};
// Setup classes of the nodes a PC shows, by class name.
const ClassGuidRow kClassGuids[] = {
    {"DiskDrive", "{4d36e967-e325-11ce-bfc1-08002be10318}"},
    {"CDROM", "{4d36e965-e325-11ce-bfc1-08002be10318}"},
    {"HDC", "{4d36e96a-e325-11ce-bfc1-08002be10318}"},
    {"SCSIAdapter", "{4d36e97b-e325-11ce-bfc1-08002be10318}"},
    {"USB", "{36fc9e60-c465-11cf-8056-444553540000}"},
    {"System", "{4d36e97d-e325-11ce-bfc1-08002be10318}"},
    {"Volume", "{71a27cdd-812a-11d0-bec7-00a0c91efb8b}"},
    {"Net", "{4d36e972-e325-11ce-bfc1-08002be10318}"},
    {"Display", "{4d36e968-e325-11ce-bfc1-08002be10318}"},
    {"Computer", "{4d36e966-e325-11ce-bfc1-08002be10318}"},
};

std::vector<uint8_t> SzBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

void SetSz(DevNode& node, uint32_t code, const std::string& text) {
  node.properties[code] = {REG_SZ, SzBytes(text)};
}

std::vector<uint8_t> DwordBytes(uint32_t value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

void SetDword(DevNode& node, uint32_t code, uint32_t value) {
  node.properties[code] = {REG_DWORD, DwordBytes(value)};
}

void SetMultiSz(DevNode& node, uint32_t code, const nlohmann::json& list, const char* key) {
  DevNodeProperty p{REG_MULTI_SZ, {}};
  for (const auto& item : list) {
    const std::string text = Text(item, key);
    p.data.insert(p.data.end(), text.begin(), text.end());
    p.data.push_back(0);
  }
  p.data.push_back(0);
  node.properties[code] = p;
}

// The 16 bytes of a GUID text, as the registry keeps a binary GUID.
void SetBinaryGuid(DevNode& node, uint32_t code, const std::string& text) {
  unsigned d1, d2, d3, b[8];
  if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0],
                  &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11)
    throw std::runtime_error("not a GUID: " + text);
  DevNodeProperty p{REG_BINARY, std::vector<uint8_t>(16)};
  const uint32_t d1v = d1;
  const uint16_t d2v = static_cast<uint16_t>(d2), d3v = static_cast<uint16_t>(d3);
  std::memcpy(&p.data[0], &d1v, 4);
  std::memcpy(&p.data[4], &d2v, 2);
  std::memcpy(&p.data[6], &d3v, 2);
  for (int i = 0; i < 8; ++i) p.data[8 + i] = static_cast<uint8_t>(b[i]);
  node.properties[code] = p;
}

std::string ClassGuidOf(const std::string& className) {
  for (const auto& row : kClassGuids)
    if (className == row.name) return row.guid;
  return "";
}

// Deeper than any PC's device tree; the walks of the tree need not be ready for more.
constexpr int kMaxTreeDepth = 64;

struct NodeLoader {
  Machine& machine;

  // Adds one node below `parent` and returns its index; its children are the caller's.
  int Add(const nlohmann::json& j, int parent) {
    DeviceTree& tree = machine.tree;
    DevNode node;
    node.instanceId = Get<std::string>(j, "id", "");
    if (node.instanceId.empty()) throw std::runtime_error("a device node without an id");
    node.parent = parent;
    node.status = Get<uint32_t>(j, "status", node.status);
    node.problem = Get<uint32_t>(j, "problem", 0);
    node.statusFails = Get<bool>(j, "statusFails", false);
    const std::string diskId = Get<std::string>(j, "disk", "");
    const std::string className = Get<std::string>(j, "class", diskId.empty() ? "" : "DiskDrive");

    struct Sz { const char* key; uint32_t code; };
    static const Sz kTexts[] = {
        {"service", CM_DRP_SERVICE},          {"mfg", CM_DRP_MFG},
        {"location", CM_DRP_LOCATION_INFORMATION},
        {"description", CM_DRP_DEVICEDESC},   {"friendlyName", CM_DRP_FRIENDLYNAME},
        {"driver", CM_DRP_DRIVER},            {"pdo", CM_DRP_PHYSICAL_DEVICE_OBJECT_NAME}};
    for (const auto& t : kTexts)
      if (j.contains(t.key)) SetSz(node, t.code, Get<std::string>(j, t.key, ""));
    if (!diskId.empty() && !j.contains("service")) SetSz(node, CM_DRP_SERVICE, "disk");
    if (!className.empty()) SetSz(node, CM_DRP_CLASS, className);
    const std::string enumerator = node.instanceId.substr(0, node.instanceId.find('\\'));
    SetSz(node, CM_DRP_ENUMERATOR_NAME, Get<std::string>(j, "enumerator", enumerator));

    struct Dw { const char* key; uint32_t code; };
    static const Dw kNumbers[] = {
        {"busNumber", CM_DRP_BUSNUMBER},   {"uiNumber", CM_DRP_UI_NUMBER},
        {"address", CM_DRP_ADDRESS},       {"capabilities", CM_DRP_CAPABILITIES},
        {"configFlags", CM_DRP_CONFIGFLAGS}, {"legacyBusType", CM_DRP_LEGACYBUSTYPE},
        {"devType", CM_DRP_DEVTYPE}};
    for (const auto& n : kNumbers)
      if (j.contains(n.key)) SetDword(node, n.code, Get<uint32_t>(j, n.key, 0));

    struct Multi { const char* key; uint32_t code; };
    static const Multi kLists[] = {{"hardwareIds", CM_DRP_HARDWAREID},
                                   {"compatibleIds", CM_DRP_COMPATIBLEIDS},
                                   {"upperFilters", CM_DRP_UPPERFILTERS},
                                   {"lowerFilters", CM_DRP_LOWERFILTERS}};
    for (const auto& m : kLists)
      if (j.contains(m.key)) SetMultiSz(node, m.code, Array(j, m.key), m.key);
    if (j.contains("busTypeGuid"))
      SetBinaryGuid(node, CM_DRP_BUSTYPEGUID, Get<std::string>(j, "busTypeGuid", ""));

    std::string classGuid = Get<std::string>(j, "classGuid", ClassGuidOf(className));
    if (!classGuid.empty() && !Get<bool>(j, "noClassGuid", false)) {
      std::transform(classGuid.begin(), classGuid.end(), classGuid.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      SetSz(node, CM_DRP_CLASSGUID, classGuid);
      if (std::find(tree.classImages.begin(), tree.classImages.end(), classGuid) ==
          tree.classImages.end())
        tree.classImages.push_back(classGuid);
    }
    // The link the PCI bus driver keeps for a PCI Express function.
    static const std::pair<const char*, const DEVPROPKEY*> kLinkProperties[] = {
        {"currentLinkSpeed", &kPciCurrentLinkSpeed}, {"currentLinkWidth", &kPciCurrentLinkWidth}};
    for (const auto& [key, propertyKey] : kLinkProperties) {
      if (!j.contains(key)) continue;
      DevNodeProperty p;
      if (j[key].is_object()) {
        p.type = Get<uint32_t>(j[key], "type", 0);
        p.data = ParseHex(Get<std::string>(j[key], "hex", ""));
      } else {
        p = {DEVPROP_TYPE_UINT32, DwordBytes(Get<uint32_t>(j, key, 0))};
      }
      node.unifiedProperties[{GuidText(propertyKey->fmtid), propertyKey->pid}] = p;
    }
    for (const auto& r : Array(j, "io"))
      node.io.push_back({Get<uint64_t>(r, "base", 0), Get<uint64_t>(r, "end", 0),
                         Get<uint32_t>(r, "flags", fIOD_IO)});

    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes.push_back(std::move(node));
    if (parent >= 0) tree.nodes[parent].children.push_back(index);
    const std::string instanceId = tree.nodes[index].instanceId;

    if (!diskId.empty()) {
      DiskDeviceModel* disk = machine.Disk(diskId);
      if (!disk) throw std::runtime_error("device node " + instanceId + " names no disk " + diskId);
      disk->paths.push_back(InterfacePath(instanceId, kDiskInterfaceGuid));
      machine.PathsChanged();
      tree.diskInterfaces.push_back(index);
    }
    if (j.contains("scsiPort")) {
      auto adapter = std::make_unique<AdapterDevice>();
      adapter->id = instanceId;
      adapter->port = Get<uint8_t>(j, "scsiPort", 0);
      adapter->paths = {InterfacePath(instanceId, kHdcClassGuid),
                        InterfacePath(instanceId, kStoragePortInterfaceGuid)};
      machine.devices.push_back(std::move(adapter));
    }
    return index;
  }

  // The nodes and all below them, in document order, without recursion: the depth comes
  // from the fixture.
  void AddAll(const nlohmann::json& nodes, int parent) {
    struct Pending {
      const nlohmann::json* nodes;
      size_t next;
      int parent;
    };
    std::vector<Pending> stack{{&nodes, 0, parent}};
    while (!stack.empty()) {
      Pending& top = stack.back();
      if (top.next == top.nodes->size()) {
        stack.pop_back();
        continue;
      }
      const nlohmann::json& j = (*top.nodes)[top.next++];
      const int parentIndex = top.parent;
      const int index = Add(j, parentIndex);
      const nlohmann::json& children = Array(j, "children");
      if (children.empty()) continue;
      if (stack.size() >= kMaxTreeDepth)
        throw std::runtime_error("device tree deeper than " + std::to_string(kMaxTreeDepth) +
                                 " levels at " + machine.tree.nodes[index].instanceId);
      stack.push_back({&children, 0, index});
    }
  }
};

}  // namespace

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case; written by hand rather than
// through snprintf, as the scan has every node's class GUID printed for its image.
std::string GuidText(const GUID& guid) {
  std::string text = "{00000000-0000-0000-0000-000000000000}";
  auto put = [&text](size_t end, uint32_t value, int digits) {
    for (int i = 0; i < digits; ++i, value >>= 4) text[end - i] = "0123456789abcdef"[value & 15];
  };
  put(8, guid.Data1, 8);
  put(13, guid.Data2, 4);
  put(18, guid.Data3, 4);
  const size_t data4End[8] = {21, 23, 26, 28, 30, 32, 34, 36};
  for (int i = 0; i < 8; ++i) put(data4End[i], guid.Data4[i], 2);
  return text;
}

std::string InterfacePath(const std::string& instanceId, const std::string& guid) {
  std::string path = "\\\\?\\" + instanceId;
  for (size_t i = 4; i < path.size(); ++i)
    if (path[i] == '\\' || path[i] == '/') path[i] = '#';
  return path + "#" + guid;
}

void ParseDeviceTree(const nlohmann::json& root, Machine& machine) {
  machine.computerName = Get<std::string>(root, "computerName", machine.computerName);
  DeviceTree& tree = machine.tree;
  tree.connectFails = Get<bool>(root, "connectFails", false);
  // The root node is the computer itself.
  DevNode computer;
  computer.instanceId = "HTREE\\ROOT\\0";
  tree.nodes.push_back(computer);
  NodeLoader loader{machine};
  loader.AddAll(Array(root, "deviceTree"), 0);
}

}  // namespace sim
