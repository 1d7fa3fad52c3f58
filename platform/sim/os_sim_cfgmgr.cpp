// The configuration manager of the simulated machine, answered from its device tree.
#include <algorithm>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

HMACHINE const kMachineHandle = reinterpret_cast<HMACHINE>(static_cast<uintptr_t>(0x4D43));

sim::DeviceTree& Tree() { return sim::Current().tree; }

bool KnownMachine(HMACHINE machine) { return machine == nullptr || machine == kMachineHandle; }

// Log configurations and resource descriptors are handles that name their node and
// position: node index + 1 in the high part, resource position + 1 in the low 16 bits.
constexpr DWORD_PTR kResShift = 16;

// Hands a property's bytes to the caller: the size it needs when its buffer is too small,
// otherwise the bytes and their size.
CONFIGRET ReturnPropertyData(const sim::DevNodeProperty& value, PVOID buffer, PULONG length) {
  const ULONG size = static_cast<ULONG>(value.data.size());
  if (*length < size) {
    *length = size;
    return CR_BUFFER_SMALL;
  }
  if (size != 0) std::memcpy(buffer, value.data.data(), size);
  *length = size;
  return CR_SUCCESS;
}

}  // namespace

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const std::string& name = sim::Current().computerName;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

CONFIGRET CM_Connect_MachineA(PCSTR machineName, HMACHINE* machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!machine) return CR_INVALID_POINTER;
  *machine = nullptr;
  if (Tree().connectFails) return CR_MACHINE_UNAVAILABLE;
  // Only the local machine exists: no name, or two backslashes and the computer name.
  if (machineName && *machineName &&
      std::string(machineName) != "\\\\" + sim::Current().computerName)
    return CR_INVALID_MACHINENAME;
  *machine = kMachineHandle;
  return CR_SUCCESS;
}

CONFIGRET CM_Disconnect_Machine(HMACHINE machine) {
  return KnownMachine(machine) ? CR_SUCCESS : CR_INVALID_POINTER;
}

CONFIGRET CM_Locate_DevNode_ExA(PDEVINST devInst, LPSTR deviceId, ULONG flags, HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!devInst) return CR_INVALID_POINTER;
  *devInst = 0;
  if (!KnownMachine(machine)) return CR_INVALID_POINTER;
  auto& nodes = Tree().nodes;
  if (nodes.empty()) return CR_NO_SUCH_DEVNODE;
  if (!deviceId || !*deviceId) {
    *devInst = 1;
    return CR_SUCCESS;
  }
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].instanceId == deviceId) {
      *devInst = static_cast<DEVINST>(i + 1);
      return CR_SUCCESS;
    }
  return CR_NO_SUCH_DEVNODE;
}

CONFIGRET CM_Locate_DevNodeA(PDEVINST devInst, LPSTR deviceId, ULONG flags) {
  return CM_Locate_DevNode_ExA(devInst, deviceId, flags, nullptr);
}

CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!Tree().Node(devInst)) return CR_INVALID_DEVNODE;
  ++Tree().reenumerations;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Child_Ex(PDEVINST child, DEVINST devInst, ULONG flags, HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!child) return CR_INVALID_POINTER;
  *child = 0;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node || !KnownMachine(machine)) return CR_INVALID_DEVNODE;
  if (node->children.empty()) return CR_NO_SUCH_DEVNODE;
  *child = static_cast<DEVINST>(node->children.front() + 1);
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Child(PDEVINST child, DEVINST devInst, ULONG flags) {
  return CM_Get_Child_Ex(child, devInst, flags, nullptr);
}

CONFIGRET CM_Get_Sibling_Ex(PDEVINST sibling, DEVINST devInst, ULONG flags, HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!sibling) return CR_INVALID_POINTER;
  *sibling = 0;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node || !KnownMachine(machine)) return CR_INVALID_DEVNODE;
  if (node->parent < 0) return CR_NO_SUCH_DEVNODE;
  const auto& brothers = Tree().nodes[node->parent].children;
  const int self = static_cast<int>(devInst - 1);
  for (size_t i = 0; i + 1 < brothers.size(); ++i)
    if (brothers[i] == self) {
      *sibling = static_cast<DEVINST>(brothers[i + 1] + 1);
      return CR_SUCCESS;
    }
  return CR_NO_SUCH_DEVNODE;
}

CONFIGRET CM_Get_Sibling(PDEVINST sibling, DEVINST devInst, ULONG flags) {
  return CM_Get_Sibling_Ex(sibling, devInst, flags, nullptr);
}

CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST devInst, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!parent) return CR_INVALID_POINTER;
  *parent = 0;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node) return CR_INVALID_DEVNODE;
  if (node->parent < 0) return CR_NO_SUCH_DEVNODE;
  *parent = static_cast<DEVINST>(node->parent + 1);
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_ID_ExA(DEVINST devInst, PSTR buffer, ULONG length, ULONG flags,
                               HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!buffer) return CR_INVALID_POINTER;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node || !KnownMachine(machine)) return CR_INVALID_DEVNODE;
  const std::string& id = node->instanceId;
  if (length < id.size()) return CR_BUFFER_SMALL;
  std::memcpy(buffer, id.data(), id.size());
  if (length > id.size()) buffer[id.size()] = '\0';
  return CR_SUCCESS;
}

CONFIGRET CM_Get_DevNode_Status_Ex(PULONG status, PULONG problem, DEVINST devInst, ULONG flags,
                                   HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!status || !problem) return CR_INVALID_POINTER;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node || !KnownMachine(machine)) return CR_INVALID_DEVNODE;
  if (node->statusFails) return CR_FAILURE;
  *status = node->status;
  *problem = node->problem;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_DevNode_Registry_Property_ExA(DEVINST devInst, ULONG property,
                                               PULONG regDataType, PVOID buffer, PULONG length,
                                               ULONG flags, HMACHINE machine) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!length) return CR_INVALID_POINTER;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node || !KnownMachine(machine)) return CR_INVALID_DEVNODE;
  auto it = node->properties.find(property);
  if (it == node->properties.end()) return CR_NO_SUCH_VALUE;
  const auto& value = it->second;
  if (regDataType) *regDataType = value.type;
  if (!buffer) {  // asked for the size only
    *length = static_cast<ULONG>(value.data.size());
    return CR_BUFFER_SMALL;
  }
  return ReturnPropertyData(value, buffer, length);
}

CONFIGRET CM_Get_DevNode_Registry_PropertyA(DEVINST devInst, ULONG property, PULONG regDataType,
                                            PVOID buffer, PULONG length, ULONG flags) {
  return CM_Get_DevNode_Registry_Property_ExA(devInst, property, regDataType, buffer, length,
                                              flags, nullptr);
}

CONFIGRET CM_Get_First_Log_Conf(LOG_CONF* logConf, DEVINST devInst, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (logConf) *logConf = 0;
  if (flags != ALLOC_LOG_CONF) return CR_INVALID_FLAG;  // only allocated resources exist here
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node) return CR_INVALID_DEVNODE;
  if (node->io.empty()) return CR_NO_MORE_LOG_CONF;
  if (logConf) *logConf = static_cast<LOG_CONF>(devInst) << kResShift;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Next_Res_Des(RES_DES* resDes, RES_DES current, RESOURCEID forResource,
                              RESOURCEID* resourceId, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!resDes) return CR_INVALID_POINTER;
  *resDes = 0;
  if (forResource != ResType_IO) return CR_NO_MORE_RES_DES;  // the machine models I/O only
  const DEVINST devInst = static_cast<DEVINST>(current >> kResShift);
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node) return CR_INVALID_RES_DES;
  const size_t next = current & ((DWORD_PTR(1) << kResShift) - 1);  // 0 for the log conf
  if (next >= node->io.size()) return CR_NO_MORE_RES_DES;
  *resDes = (static_cast<RES_DES>(devInst) << kResShift) | (next + 1);
  if (resourceId) *resourceId = ResType_IO;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Res_Des_Data(RES_DES resDes, PVOID buffer, ULONG length, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!buffer) return CR_INVALID_POINTER;
  const sim::DevNode* node = Tree().Node(static_cast<DEVINST>(resDes >> kResShift));
  const size_t position = resDes & ((DWORD_PTR(1) << kResShift) - 1);
  if (!node || position == 0 || position > node->io.size()) return CR_INVALID_RES_DES;
  if (length < sizeof(IO_DES)) return CR_BUFFER_SMALL;
  const sim::IoResourceRange& range = node->io[position - 1];
  IO_RESOURCE resource{};
  resource.IO_Header.IOD_Count = 0;
  resource.IO_Header.IOD_Type = sizeof(IO_RANGE);
  resource.IO_Header.IOD_Alloc_Base = range.base;
  resource.IO_Header.IOD_Alloc_End = range.end;
  resource.IO_Header.IOD_DesFlags = range.flags;
  std::memcpy(buffer, &resource, std::min<size_t>(length, sizeof resource));
  return CR_SUCCESS;
}

CONFIGRET CM_Get_DevNode_PropertyW(DEVINST devInst, const DEVPROPKEY* key, DEVPROPTYPE* type,
                                   PBYTE buffer, PULONG size, ULONG flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::OsRecord& os = sim::Current().system.version;
  if (os.major < 6) return CR_CALL_NOT_IMPLEMENTED;  // Windows XP has no such entry point
  if (!key || !type || !size || (!buffer && *size != 0)) return CR_INVALID_POINTER;
  if (flags != 0) return CR_INVALID_FLAG;
  const sim::DevNode* node = Tree().Node(devInst);
  if (!node) return CR_INVALID_DEVNODE;
  const std::string set = sim::GuidText(key->fmtid);
  // The PCI bus driver keeps its per-function properties from Windows 8 on.
  const bool before8 = os.major == 6 && os.minor < 2;
  auto it = node->unifiedProperties.find({set, key->pid});
  if (it == node->unifiedProperties.end() || (before8 && set == sim::GuidText(kPciCurrentLinkSpeed.fmtid)))
    return CR_NO_SUCH_VALUE;
  const sim::DevNodeProperty& value = it->second;
  *type = value.type;
  return ReturnPropertyData(value, buffer, size);
}

CONFIGRET CM_Free_Log_Conf_Handle(LOG_CONF) { return CR_SUCCESS; }
CONFIGRET CM_Free_Res_Des_Handle(RES_DES) { return CR_SUCCESS; }

}  // namespace os
