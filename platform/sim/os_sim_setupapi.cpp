// SetupAPI of the simulated machine: the disk interface list, the class image list and
// GUID texts.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

HIMAGELIST const kImageList = reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x1A6E));
uintptr_t nextSetHandle = 0x5E70;

}  // namespace

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HANDLE parent,
                              DWORD flags) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  // The machine keeps one interface list: the disks'.
  if (!classGuid || !(flags & DIGCF_DEVICEINTERFACE) || enumerator ||
      sim::GuidText(*classGuid) != sim::kDiskInterfaceGuid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const uintptr_t handle = nextSetHandle;
  nextSetHandle += 4;
  machine.deviceInfoSets[handle] = machine.tree.diskInterfaces;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HDEVINFO>(handle);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  auto it = machine.deviceInfoSets.find(reinterpret_cast<uintptr_t>(set));
  if (it == machine.deviceInfoSets.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= it->second.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  const int node = it->second[index];
  data->DevInst = static_cast<DWORD>(node + 1);
  os::UuidFromStringA(nullptr, &data->ClassGuid);  // nil GUID until the class is asked for
  auto cls = machine.tree.nodes[node].properties.find(CM_DRP_CLASSGUID);
  if (cls != machine.tree.nodes[node].properties.end()) {
    std::string text(cls->second.data.begin(), cls->second.data.end());
    text = text.c_str();
    if (text.size() == 38) {
      std::string digits = text.substr(1, 36);
      os::UuidFromStringA(reinterpret_cast<RPC_CSTR>(&digits[0]), &data->ClassGuid);
    }
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (sim::Current().deviceInfoSets.erase(reinterpret_cast<uintptr_t>(set)) != 1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL SetupDiGetClassImageList(PSP_CLASSIMAGELIST_DATA data) {
  if (!data || data->cbSize != sizeof(SP_CLASSIMAGELIST_DATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->ImageList = kImageList;
  data->Reserved = 0;
  return TRUE;
}

BOOL SetupDiDestroyClassImageList(PSP_CLASSIMAGELIST_DATA data) {
  if (!data || data->ImageList != kImageList) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->ImageList = nullptr;
  return TRUE;
}

BOOL SetupDiGetClassImageIndex(PSP_CLASSIMAGELIST_DATA data, const GUID* classGuid,
                               int* imageIndex) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!data || data->ImageList != kImageList || !classGuid || !imageIndex) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto& images = sim::Current().tree.classImages;
  auto it = std::find(images.begin(), images.end(), sim::GuidText(*classGuid));
  if (it == images.end()) {
    SetLastError(ERROR_INVALID_CLASS);
    return FALSE;
  }
  *imageIndex = static_cast<int>(it - images.begin());
  return TRUE;
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; null gives nil.
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid) {
  if (!uuid) return RPC_S_INVALID_STRING_UUID;
  std::memset(uuid, 0, sizeof *uuid);
  if (!text) return RPC_S_OK;
  const char* s = reinterpret_cast<const char*>(text);
  // Windows takes the 36 characters alone: braces around them are refused.
  if (std::strlen(s) != 36) return RPC_S_INVALID_STRING_UUID;
  for (int i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])))
      return RPC_S_INVALID_STRING_UUID;
  }
  // Every character is checked above; the scan asks this for every device node.
  auto hex = [s](int from, int count) {
    uint32_t value = 0;
    for (int i = from; i < from + count; ++i) {
      const char c = s[i];
      value = value << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
  };
  uuid->Data1 = hex(0, 8);
  uuid->Data2 = static_cast<WORD>(hex(9, 4));
  uuid->Data3 = static_cast<WORD>(hex(14, 4));
  const int data4[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) uuid->Data4[i] = static_cast<BYTE>(hex(data4[i], 2));
  return RPC_S_OK;
}

}  // namespace os
