// Process token, shutdown privilege and ExitWindowsEx on the simulated Windows. A restart
// is journaled, never carried out.
#include <cstdio>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace {

// The process token: a handle that CloseHandle releases like any other.
class TokenModel : public sim::Device {
 public:
  bool Control(sim::Machine&, sim::IoctlCall& call) override {
    call.error = ERROR_INVALID_FUNCTION;
    return false;
  }
};

constexpr DWORD kShutdownLuid = 19;

}  // namespace

namespace os {

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  if (process != GetCurrentProcess() || !token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sim::Device* model = machine.FindById("process token");
  if (!model) {
    machine.devices.push_back(std::make_unique<TokenModel>());
    model = machine.devices.back().get();
    model->id = "process token";
  }
  *token = machine.Open(model);
  return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR, LPCSTR name, PLUID luid) {
  if (!name || !luid || std::strcmp(name, SE_SHUTDOWN_NAME) != 0) {
    SetLastError(1313);  // ERROR_NO_SUCH_PRIVILEGE
    return FALSE;
  }
  luid->LowPart = kShutdownLuid;
  luid->HighPart = 0;
  return TRUE;
}

// Like Windows, succeeds even when the privilege is not held and says so in the last error.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL, PTOKEN_PRIVILEGES newState, DWORD,
                           PTOKEN_PRIVILEGES, PDWORD) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  if (!dynamic_cast<TokenModel*>(machine.Resolve(token)) || !newState) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const bool shutdown = newState->PrivilegeCount == 1 &&
                        newState->Privileges[0].Luid.LowPart == kShutdownLuid &&
                        (newState->Privileges[0].Attributes & SE_PRIVILEGE_ENABLED);
  if (shutdown && machine.system.version.shutdownPrivilege) {
    machine.Log("token", "SeShutdownPrivilege enabled");
    SetLastError(ERROR_SUCCESS);
  } else {
    SetLastError(ERROR_NOT_ALL_ASSIGNED);
  }
  return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  char event[48];
  std::snprintf(event, sizeof(event), "ExitWindowsEx flags 0x%X", flags);
  sim::Current().Log("windows", event);
  return TRUE;
}

}  // namespace os
