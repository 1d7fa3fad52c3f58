// The registry of the simulated Windows: keys named by their full path ("HKLM\..."),
// read through handles that RegCloseKey releases.
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

const char kKeyTag[] = "reg:";

// The full lower-case path of an open key or a predefined root, or "" for a bad handle.
std::string KeyPath(const sim::SystemState& state, HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return "hklm";
  auto it = state.handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == state.handles.end() || it->second.rfind(kKeyTag, 0) != 0) return "";
  return it->second.substr(sizeof(kKeyTag) - 1);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::SystemState& state = sim::Current().system;
  std::string path = KeyPath(state, key);
  if (path.empty() || !result) return ERROR_INVALID_HANDLE;
  if (subKey && *subKey) path += "\\" + sim::Lower(subKey);
  if (!state.registry.count(path)) return ERROR_FILE_NOT_FOUND;
  *result = reinterpret_cast<HKEY>(state.NewHandle(kKeyTag + path));
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::SystemState& state = sim::Current().system;
  const std::string path = KeyPath(state, key);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  const auto& values = state.registry[path];
  auto it = values.find(sim::Lower(valueName ? valueName : ""));
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  const sim::RegistryValue& value = it->second;
  if (type) *type = value.type;
  if (data && (!dataSize || *dataSize < value.data.size())) {
    if (dataSize) *dataSize = static_cast<DWORD>(value.data.size());
    return ERROR_MORE_DATA;
  }
  if (dataSize) *dataSize = static_cast<DWORD>(value.data.size());
  if (data) std::memcpy(data, value.data.data(), value.data.size());
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::SystemState& state = sim::Current().system;
  if (KeyPath(state, key).empty() || key == HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
  state.handles.erase(reinterpret_cast<uintptr_t>(key));
  return ERROR_SUCCESS;
}

}  // namespace os
