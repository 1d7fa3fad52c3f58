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
  if (key == HKEY_CURRENT_USER) return "hkcu";
  auto it = state.handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == state.handles.end() || it->second.rfind(kKeyTag, 0) != 0) return "";
  return it->second.substr(sizeof(kKeyTag) - 1);
}

bool IsRoot(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }

const char* RootName(const std::string& path) {
  return path.rfind("hkcu", 0) == 0 ? "HKCU" : "HKLM";
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::SystemState& state = sim::Current().system;
  std::string path = KeyPath(state, key);
  if (path.empty() || !result) return ERROR_INVALID_HANDLE;
  if (subKey && *subKey) path += "\\" + sim::Lower(subKey);
  if (!state.registry.count(path)) return ERROR_FILE_NOT_FOUND;
  *result = reinterpret_cast<HKEY>(state.NewHandle(kKeyTag + path));
  if (desired & KEY_SET_VALUE) state.writableKeys.insert(reinterpret_cast<uintptr_t>(*result));
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  sim::SystemState& state = machine.system;
  std::string path = KeyPath(state, key);
  if (path.empty() || !result) return ERROR_INVALID_HANDLE;
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  std::string part;
  bool created = false;
  for (const char c : sim::Lower(subKey) + "\\") {
    if (c != '\\') {
      part += c;
      continue;
    }
    if (part.empty()) continue;
    path += "\\" + part;
    part.clear();
    if (!state.registry.count(path)) {
      state.registry[path];
      created = true;
    }
  }
  if (created) machine.Log("registry", std::string("create ") + RootName(path) + path.substr(4));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = reinterpret_cast<HKEY>(state.NewHandle(kKeyTag + path));
  if (desired & KEY_SET_VALUE) state.writableKeys.insert(reinterpret_cast<uintptr_t>(*result));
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
  if (KeyPath(state, key).empty() || IsRoot(key)) return ERROR_INVALID_HANDLE;
  state.handles.erase(reinterpret_cast<uintptr_t>(key));
  state.writableKeys.erase(reinterpret_cast<uintptr_t>(key));
  return ERROR_SUCCESS;
}

// Writes need a key opened for setting values, as on Windows; each change is journaled.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  sim::SystemState& state = machine.system;
  const std::string path = KeyPath(state, key);
  if (path.empty() || IsRoot(key)) return ERROR_INVALID_HANDLE;
  if (!state.writableKeys.count(reinterpret_cast<uintptr_t>(key))) return ERROR_ACCESS_DENIED;
  if (!state.registry.count(path)) return ERROR_KEY_DELETED;
  sim::RegistryValue value;
  value.type = type;
  if (data && size) value.data.assign(data, data + size);
  const std::string name = valueName ? valueName : "";
  state.registry[path][sim::Lower(name)] = value;
  std::string shown;
  if (type == REG_SZ || type == REG_EXPAND_SZ)
    shown = std::string(value.data.begin(), value.data.end()).c_str();
  else if (type == REG_DWORD && value.data.size() == 4)
    shown = std::to_string(value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                           static_cast<uint32_t>(value.data[3]) << 24);
  machine.Log("registry", std::string("set ") + RootName(path) + path.substr(4) + " " + name +
                              " = " + shown);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  sim::SystemState& state = machine.system;
  const std::string path = KeyPath(state, key);
  if (path.empty() || IsRoot(key)) return ERROR_INVALID_HANDLE;
  if (!state.writableKeys.count(reinterpret_cast<uintptr_t>(key))) return ERROR_ACCESS_DENIED;
  auto& values = state.registry[path];
  const std::string name = valueName ? valueName : "";
  if (!values.erase(sim::Lower(name))) return ERROR_FILE_NOT_FOUND;
  machine.Log("registry", std::string("delete ") + RootName(path) + path.substr(4) + " " + name);
  return ERROR_SUCCESS;
}

}  // namespace os
