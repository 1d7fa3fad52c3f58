// The service control manager of the simulated Windows. Only an administrator opens it
// with all access; a kernel driver starts only from a driver image of the machine's
// bitness; a service deleted while running goes when it stops.
#include "platform/os.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimDriverImages.h"
#include "platform/sim/SimFiles.h"

namespace os {

namespace {

const char kManager[] = "scm";
const char kServiceTag[] = "svc:";

sim::SystemState& State() { return sim::Current().system; }

bool IsManager(SC_HANDLE handle) {
  auto it = State().handles.find(reinterpret_cast<uintptr_t>(handle));
  return it != State().handles.end() && it->second == kManager;
}

// The service behind a handle, or null with the error set.
sim::ServiceRecord* Service(SC_HANDLE handle) {
  auto& state = State();
  auto it = state.handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == state.handles.end() || it->second.rfind(kServiceTag, 0) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto service = state.services.find(it->second.substr(sizeof(kServiceTag) - 1));
  if (service == state.services.end()) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return &service->second;
}

void Journal(const sim::ServiceRecord& service, const std::string& event) {
  sim::Current().Log("service " + service.name, event);
}

SC_HANDLE ServiceHandle(const sim::ServiceRecord& service) {
  return reinterpret_cast<SC_HANDLE>(State().NewHandle(kServiceTag + sim::Lower(service.name)));
}

// Why a kernel driver would not load, or 0.
DWORD DriverLoadError(const sim::ServiceRecord& service) {
  sim::Machine& machine = sim::Current();
  sim::FileModel* file = sim::FindFile(machine, service.binaryPath);
  if (!file) return ERROR_FILE_NOT_FOUND;
  const std::string image = sim::DriverImageName(file->bytes);
  const std::string bits = machine.system.version.Is64Bit() ? " 64" : " 32";
  if (image.size() < 4 || image.compare(image.size() - 3, 3, bits) != 0) return ERROR_BAD_EXE_FORMAT;
  return 0;
}

}  // namespace

SC_HANDLE OpenSCManagerA(LPCSTR, LPCSTR, DWORD) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!State().version.administrator) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return reinterpret_cast<SC_HANDLE>(State().NewHandle(kManager));
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!IsManager(manager) || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = State().services.find(sim::Lower(name));
  if (it == State().services.end()) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return ServiceHandle(it->second);
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR name, LPCSTR displayName, DWORD,
                         DWORD serviceType, DWORD startType, DWORD errorControl,
                         LPCSTR binaryPath, LPCSTR, LPDWORD, LPCSTR, LPCSTR, LPCSTR) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!IsManager(manager) || !name || !binaryPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& services = State().services;
  auto existing = services.find(sim::Lower(name));
  if (existing != services.end()) {
    SetLastError(existing->second.markedForDelete ? ERROR_SERVICE_MARKED_FOR_DELETE
                                                  : ERROR_SERVICE_EXISTS);
    return nullptr;
  }
  sim::ServiceRecord service;
  service.name = name;
  service.displayName = displayName ? displayName : name;
  service.binaryPath = binaryPath;
  service.type = serviceType;
  service.startType = startType;
  service.errorControl = errorControl;
  services[sim::Lower(name)] = service;
  Journal(service, "created for " + service.binaryPath);
  return ServiceHandle(service);
}

BOOL StartServiceA(SC_HANDLE handle, DWORD, LPCSTR*) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::ServiceRecord* service = Service(handle);
  if (!service) return FALSE;
  if (service->running) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  if (const DWORD error = service->type == SERVICE_KERNEL_DRIVER ? DriverLoadError(*service) : 0) {
    Journal(*service, "start failed: error " + std::to_string(error));
    SetLastError(error);
    return FALSE;
  }
  service->running = true;
  Journal(*service, "started");
  return TRUE;
}

BOOL ControlService(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::ServiceRecord* service = Service(handle);
  if (!service) return FALSE;
  if (control != SERVICE_CONTROL_STOP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!service->running) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  service->running = false;
  Journal(*service, "stopped");
  if (status) {
    *status = SERVICE_STATUS{};
    status->dwServiceType = service->type;
    status->dwCurrentState = SERVICE_STOPPED;
  }
  if (service->markedForDelete) {
    Journal(*service, "deleted");
    State().services.erase(sim::Lower(service->name));
  }
  return TRUE;
}

BOOL DeleteService(SC_HANDLE handle) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::ServiceRecord* service = Service(handle);
  if (!service) return FALSE;
  if (service->markedForDelete) {
    SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
    return FALSE;
  }
  if (service->running) {
    service->markedForDelete = true;
    Journal(*service, "marked for deletion");
    return TRUE;
  }
  Journal(*service, "deleted");
  State().services.erase(sim::Lower(service->name));
  return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  auto& handles = State().handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end() || (it->second != kManager && it->second.rfind(kServiceTag, 0) != 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  handles.erase(it);
  return TRUE;
}

}  // namespace os
