// WalkDeviceTree: copies the device tree into _DEVICE_NODE records with their 25 named
// properties and hands every disk node to ScanDisk.
#include <cstdio>
#include <cstring>

#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/Texts.h"
#include "disklib/system/ClassImageIndex.h"
#include "platform/os.h"

namespace {

// Each of the 25 slots gets its label and, for slots 3 to 24, the registry code it is read with.
struct PropertySource {
  const char* label;
  ULONG code;  // CM_DRP_ code; 0 for the three read by their own calls
};

// The order must match DevicePropertyIndex (3 Service, 7 Class, 24 Device Address). Reordering
// rows shifts what Value(kProp...) returns.
const PropertySource kProperties[kDevicePropertyCount] = {
    {"Device Instance: ", 0},
    {"Status: ", 0},
    {"Problem: ", 0},
    {"Service: ", CM_DRP_SERVICE},
    {"Capabilities: ", CM_DRP_CAPABILITIES},
    {"Config Flags: ", CM_DRP_CONFIGFLAGS},
    {"Manufacturer: ", CM_DRP_MFG},
    {"Class: ", CM_DRP_CLASS},
    {"Hardware IDs: ", CM_DRP_HARDWAREID},
    {"Compatible IDs: ", CM_DRP_COMPATIBLEIDS},
    {"Class Guid: ", CM_DRP_CLASSGUID},
    {"Location: ", CM_DRP_LOCATION_INFORMATION},
    {"Bus number: ", CM_DRP_BUSNUMBER},
    {"Enumerator name: ", CM_DRP_ENUMERATOR_NAME},
    {"Description: ", CM_DRP_DEVICEDESC},
    {"Friendly name: ", CM_DRP_FRIENDLYNAME},
    {"Driver: ", CM_DRP_DRIVER},
    {"Physical Object Name: ", CM_DRP_PHYSICAL_DEVICE_OBJECT_NAME},
    {"UI number: ", CM_DRP_UI_NUMBER},
    {"Upper filters: ", CM_DRP_UPPERFILTERS},
    {"Lower filters: ", CM_DRP_LOWERFILTERS},
    {"Bustype GUID: ", CM_DRP_BUSTYPEGUID},
    {"Legacy bus type: ", CM_DRP_LEGACYBUSTYPE},
    {"Device type: ", CM_DRP_DEVTYPE},
    {"Device Address: ", CM_DRP_ADDRESS},
};

// Gives 0x and eight lower-case hex digits, e.g. 255 gives 0x000000ff.
std::string Hex8(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

// Properties 0 to 2: instance ID, status and problem.
void ReadIdentity(DEVINST node, HMACHINE machine, std::vector<_DEVICE_PROPERTIES>& list) {
  // The buffer is one byte longer than the length passed, so the ID stays zero-terminated even at
  // full length.
  char id[461] = {};
  const bool haveId = os::CM_Get_Device_ID_ExA(node, id, 460, 0, machine) == CR_SUCCESS;
  list.push_back({kProperties[0].label, haveId ? id : "Fail to retrieve Device ID", haveId});
  ULONG status = 0, problem = 0;
  // One call yields both status and problem, so the two entries share one validity. On failure
  // both hold 0 and a failure text.
  const bool haveStatus =
      os::CM_Get_DevNode_Status_Ex(&status, &problem, node, 0, machine) == CR_SUCCESS;
  list.push_back({kProperties[1].label,
                  haveStatus ? Hex8(status) : "Fail to retrieve Device Status", haveStatus,
                  haveStatus ? status : 0});
  list.push_back({kProperties[2].label,
                  haveStatus ? Hex8(problem) : "Fail to retrieve Device Problem", haveStatus,
                  haveStatus ? problem : 0});
}

// One registry property as text. A value of a type other than DWORD, MULTI_SZ and SZ is
// taken as its bytes up to the first zero and keeps the validity of the property before it.
_DEVICE_PROPERTIES ReadProperty(DEVINST node, HMACHINE machine, const PropertySource& source,
                                uint8_t previousValid) {
  _DEVICE_PROPERTIES property{source.label, "", 0};
  char buffer[1025] = {};
  ULONG length = 1024;
  ULONG type = 0;
  if (os::CM_Get_DevNode_Registry_Property_ExA(node, source.code, &type, buffer, &length, 0,
                                               machine) != CR_SUCCESS)
    return property;
  switch (type) {
    case REG_DWORD: {
      ULONG value = 0;
      // A DWORD arrives in the first four bytes. It is kept both as hex text and as Number.
      std::memcpy(&value, buffer, sizeof value);
      property.Value = Hex8(value);
      property.Number = value;
      property.Valid = 1;
      break;
    }
    case REG_MULTI_SZ: {
      // Joins the zero-separated strings with commas, stopping at the empty string that ends the
      // list or at the buffer's end. For example, "A\0B\0\0" gives "A,B".
      for (const char* item = buffer; *item && item < buffer + 1024; item += std::strlen(item) + 1)
        property.Value += (property.Value.empty() ? "" : ",") + std::string(item);
      property.Valid = 1;
      break;
    }
    case REG_SZ:
      property.Value = buffer;
      property.Valid = 1;
      break;
    default:
      property.Value = buffer;
      property.Valid = previousValid;
      break;
  }
  return property;
}

// Reads the identity, then slots 3 to 24 in table order. Each slot is handed the validity of the
// slot before it.
std::vector<_DEVICE_PROPERTIES> FullProperties(DEVINST node, HMACHINE machine) {
  std::vector<_DEVICE_PROPERTIES> list;
  list.reserve(kDevicePropertyCount);
  ReadIdentity(node, machine, list);
  for (int i = 3; i < kDevicePropertyCount; ++i)
    list.push_back(ReadProperty(node, machine, kProperties[i], list.back().Valid));
  return list;
}

// The list of a node whose class GUID cannot be read: the identity, then blanks.
std::vector<_DEVICE_PROPERTIES> ShortProperties(DEVINST node, HMACHINE machine) {
  std::vector<_DEVICE_PROPERTIES> list;
  list.reserve(kDevicePropertyCount);
  ReadIdentity(node, machine, list);
  for (int i = 3; i < kDevicePropertyCount; ++i) list.push_back({kProperties[i].label, " ", 0});
  for (auto& property : list) property.Valid = 0;
  return list;
}

// Reads one registry property into a zeroed buffer of size+1 bytes and returns it as text up to
// the first zero. Returns an empty string on failure.
template <ULONG size>
std::string NodeText(DEVINST node, HMACHINE machine, ULONG code) {
  char buffer[size + 1] = {};
  ULONG length = size;
  ULONG type = 0;
  if (os::CM_Get_DevNode_Registry_Property_ExA(node, code, &type, buffer, &length, 0,
                                               machine) != CR_SUCCESS)
    return "";
  return buffer;
}

// A disk is a node of class DISKDRIVE whose service is DISK or SFFDISK, both compared upper-cased
// and trimmed.
bool IsDiskNode(const _DEVICE_NODE& node) {
  const std::string service = text::UpperTrim(node.Value(kPropService));
  return text::UpperTrim(node.Value(kPropClass)) == "DISKDRIVE" &&
         (service == "DISK" || service == "SFFDISK");
}

}  // namespace

CONFIGRET DiskEnumerator::WalkDeviceTree() {
  // Each walk starts from an empty tree, so records of an earlier scan are dropped.
  RootNode = _DEVICE_NODE();
  DWORD size = 258;
  char name[260] = {};
  // The computer name serves twice: as "\\name" for the machine connection and as the root
  // record's name. It is empty when it cannot be read.
  if (!os::GetComputerNameA(name, &size)) name[0] = '\0';
  std::snprintf(MachineName, sizeof MachineName, "\\\\%s", name);
  CONFIGRET status = os::CM_Connect_MachineA(MachineName, &Machine);
  if (status != CR_SUCCESS) return status;

  DEVINST root = 0;
  if (os::CM_Locate_DevNode_ExA(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, Machine) ==
      CR_SUCCESS) {
    RootNode.DevInst = root;
    RootNode.Name = name;
    RootNode.Properties = FullProperties(root, Machine);
    DEVINST first = 0;
    if (os::CM_Get_Child_Ex(&first, root, 0, Machine) == CR_SUCCESS) WalkSiblings(RootNode, first);
  }
  // The connection is closed even when the root was not located. The result is the disconnect's,
  // and Machine is cleared so no later call sees the closed handle.
  status = os::CM_Disconnect_Machine(Machine);
  Machine = nullptr;
  return status;
}

// Handles one sibling chain: each node gets a record under parent, its children are walked depth
// first, and then its disk children are scanned before the next sibling.
void DiskEnumerator::WalkSiblings(_DEVICE_NODE& parent, DEVINST first) {
  DEVINST current = first;
  bool more = true;
  while (more) {
    DEVINST next = 0;
    // The next sibling is looked up before this node is handled. The loop ends after the node
    // whose lookup failed.
    more = os::CM_Get_Sibling_Ex(&next, current, 0, Machine) == CR_SUCCESS;

    // Filled where it stays: moving a record would allocate a new empty child list for it.
    _DEVICE_NODE& record = parent.Children.emplace_back();
    record.DevInst = current;
    record.ParentDevInst = parent.DevInst;
    record.ParentNode = &parent;
    // A node without a readable class GUID gets the short list and keeps image index -1.
    const std::string guid = NodeText<39>(current, Machine, CM_DRP_CLASSGUID);
    if (guid.empty()) {
      record.Properties = ShortProperties(current, Machine);
    } else {
      int index = -1;
      if (haveClassImages_ && ClassImageIndex(ClassImageList, guid, index))
        record.ImageIndex = index;
      record.Properties = FullProperties(current, Machine);
    }
    // The name falls back from friendly name to description to a fixed text.
    record.Name = NodeText<460>(current, Machine, CM_DRP_FRIENDLYNAME);
    if (record.Name.empty()) record.Name = NodeText<460>(current, Machine, CM_DRP_DEVICEDESC);
    if (record.Name.empty()) record.Name = "Unknown Device";

    DEVINST child = 0;
    if (os::CM_Get_Child_Ex(&child, current, 0, Machine) == CR_SUCCESS)
      WalkSiblings(record, child);
    // Disk children are scanned only after the node's whole subtree is recorded. ScanDisk gets the
    // parent and an index rather than a child reference.
    for (size_t i = 0; i < record.Children.size(); ++i) {
      if (!IsDiskNode(record.Children[i])) continue;
      try {
        ScanDisk(record, i);
      } catch (...) {
        // a disk that cannot be resolved is left out; the walk goes on with the others
      }
    }
    current = next;
  }
}
