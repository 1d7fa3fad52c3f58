// The PCIe link of a storage controller as Windows 8 and later keep it among the PCI
// function's device properties: a source of the link that needs no port driver.
#include <string>
#include <vector>

#include "disklib/discovery/Texts.h"
#include "maintenance/PciConfig.h"
#include "platform/os.h"

namespace {

// More device nodes than any PC has: a configuration manager that answers without end
// stops the walk here.
constexpr size_t kMaxNodes = 65536;

std::string TextProperty(DEVINST node, ULONG property) {
  char text[64] = {};
  ULONG length = sizeof(text) - 1, type = 0;
  if (os::CM_Get_DevNode_Registry_PropertyA(node, property, &type, text, &length, 0) !=
          CR_SUCCESS ||
      type != REG_SZ)
    return "";
  return text;
}

// A PCI function of the storage controller classes on `bus`: the functions the port route
// reads too. Bridges (class System) are left out: a root port's link is the one below it.
bool StorageControllerOnBus(DEVINST node, int bus) {
  ULONG number = 0, length = sizeof number, type = 0;
  if (os::CM_Get_DevNode_Registry_PropertyA(node, CM_DRP_BUSNUMBER, &type, &number, &length, 0) !=
          CR_SUCCESS ||
      type != REG_DWORD || length != sizeof number || number != static_cast<ULONG>(bus))
    return false;
  if (!text::SameIgnoringCase(TextProperty(node, CM_DRP_ENUMERATOR_NAME), "PCI")) return false;
  const std::string classGuid = TextProperty(node, CM_DRP_CLASSGUID);
  return text::SameIgnoringCase(classGuid, "{4d36e96a-e325-11ce-bfc1-08002be10318}") ||  // HDC
         text::SameIgnoringCase(classGuid,
                                "{4d36e97b-e325-11ce-bfc1-08002be10318}");  // SCSIAdapter
}

// A property of DEVPROP_TYPE_UINT32; anything else (another type or size) is refused.
bool Uint32Property(DEVINST node, const DEVPROPKEY& key, ULONG& value) {
  DEVPROPTYPE type = 0;
  ULONG size = sizeof value;
  return os::CM_Get_DevNode_PropertyW(node, &key, &type, reinterpret_cast<PBYTE>(&value), &size,
                                      0) == CR_SUCCESS &&
         type == DEVPROP_TYPE_UINT32 && size == sizeof value;
}

}  // namespace

bool FindPcieLinkInDeviceProperties(int bus, int& speed, int& width) {
  speed = width = 0;
  DEVINST root = 0;
  if (os::CM_Locate_DevNodeA(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return false;
  // Depth first in the tree's own order, without recursion.
  std::vector<DEVINST> pending{root};
  for (size_t visited = 0; !pending.empty() && visited < kMaxNodes; ++visited) {
    const DEVINST node = pending.back();
    pending.pop_back();
    ULONG s = 0, w = 0;
    // The values fit the Link Status fields (4 bits of speed, 6 of width); 0 is no link.
    if (StorageControllerOnBus(node, bus) && Uint32Property(node, kPciCurrentLinkSpeed, s) &&
        Uint32Property(node, kPciCurrentLinkWidth, w) && s >= 1 && s <= 0xF && w >= 1 &&
        w <= 0x3F) {
      speed = static_cast<int>(s);
      width = static_cast<int>(w);
      return true;
    }
    std::vector<DEVINST> children;
    DEVINST child = 0;
    for (CONFIGRET found = os::CM_Get_Child(&child, node, 0);
         found == CR_SUCCESS && children.size() < kMaxNodes;
         found = os::CM_Get_Sibling(&child, child, 0))
      children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return false;
}
