// The device tree of the simulated PC as the configuration manager and SetupAPI show it:
// nodes with typed registry properties, status and problem, allocated I/O resources, the
// disk interface list and the setup class images.
//
// Fixture: top-level "deviceTree": the children of the root node, each
//   {"id": "PCI\\VEN_8086&DEV_A102\\3&11583659&0&FA", "class": "HDC", "service": "storahci",
//    "description": "...", "friendlyName": "...", "mfg": "...", "hardwareIds": [...],
//    "compatibleIds": [...], "location": "...", "busNumber": 0, "enumerator": "PCI",
//    "driver": "{...}\\0001", "uiNumber": 0, "address": 0, "capabilities": 0, "configFlags": 0,
//    "upperFilters": [...], "lowerFilters": [...], "busTypeGuid": "{...}", "legacyBusType": 5,
//    "pdo": "\\Device\\...", "classGuid": "{...}", "noClassGuid": true,
//    "status": "0x0180200a", "problem": 0, "statusFails": true,
//    "io": [{"base": "0x1f0", "end": "0x1f7", "flags": 1}],
//    "currentLinkSpeed": 2, "currentLinkWidth": 4
//                            (a PCI Express function's link, DEVPROP_TYPE_UINT32; or
//                             {"type": 5, "hex": "0200"} for a property of another type)
//    "scsiPort": 2           (the adapter opens by its interface paths and answers its address)
//    "disk": "disk0"         (a disk node: its disk interface path opens that disk)
//    "children": [...]}
// "class" gives the class GUID unless "classGuid" names one; "enumerator" defaults to the
// instance ID up to its first backslash; a node with "disk" defaults to class "DiskDrive"
// and service "disk". "computerName" and "connectFails" sit at the top level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _GUID;

namespace sim {

struct DevNodeProperty {
  uint32_t type = 0;  // REG_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY
  std::vector<uint8_t> data;
};

struct IoResourceRange {
  uint64_t base = 0, end = 0;
  uint32_t flags = 0;  // IOD_DesFlags
};

struct DevNode {
  std::string instanceId;
  uint32_t status = 0x0180200A;
  uint32_t problem = 0;
  bool statusFails = false;
  std::map<uint32_t, DevNodeProperty> properties;  // by CM_DRP_ code
  // Unified properties by property set (GUID text, lower case, braces) and property id;
  // their type is a DEVPROP_TYPE_ code.
  std::map<std::pair<std::string, uint32_t>, DevNodeProperty> unifiedProperties;
  std::vector<IoResourceRange> io;                  // allocated logical configuration
  int parent = -1;
  std::vector<int> children;
};

struct DeviceTree {
  std::vector<DevNode> nodes;           // nodes[0] is the root; DEVINST = index + 1
  std::vector<int> diskInterfaces;      // nodes of the disk interface list, in its order
  std::vector<std::string> classImages; // class GUIDs (lower case, braces) by image index
  bool connectFails = false;
  uint32_t reenumerations = 0;

  DevNode* Node(uint32_t devInst) {
    return devInst >= 1 && devInst <= nodes.size() ? &nodes[devInst - 1] : nullptr;
  }
};

// The path of a device interface as Windows names it: "\\?\" + the instance ID with its
// backslashes as "#" + "#" + the interface class GUID.
std::string InterfacePath(const std::string& instanceId, const std::string& guid);

inline constexpr const char* kDiskInterfaceGuid = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
inline constexpr const char* kStoragePortInterfaceGuid = "{2accfe60-c130-11d2-b082-00a0c91efb8b}";
inline constexpr const char* kHdcClassGuid = "{4d36e96a-e325-11ce-bfc1-08002be10318}";

// A GUID as lower-case text with braces.
std::string GuidText(const _GUID& guid);

}  // namespace sim
