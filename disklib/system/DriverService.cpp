#include "disklib/system/DriverService.h"

#include <functional>

#include "platform/os.h"

namespace {

// Runs `action` on the opened service; false when the manager or the service won't open.
bool OnService(const std::string& name, const std::function<bool(SC_HANDLE)>& action) {
  SC_HANDLE manager = os::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  bool result = false;
  if (SC_HANDLE service = os::OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS)) {
    result = action(service);
    os::CloseServiceHandle(service);
  }
  os::CloseServiceHandle(manager);
  return result;
}

}  // namespace

bool StopDriverService(const std::string& name) {
  return OnService(name, [](SC_HANDLE service) {
    SERVICE_STATUS status;
    return os::ControlService(service, SERVICE_CONTROL_STOP, &status) != FALSE;
  });
}

bool DeleteDriverService(const std::string& name) {
  StopDriverService(name);
  return OnService(name, [](SC_HANDLE service) { return os::DeleteService(service) != FALSE; });
}

bool InstallDriverService(const std::string& driverPath, const std::string& name) {
  DeleteDriverService(name);
  SC_HANDLE manager = os::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  SC_HANDLE service = os::CreateServiceA(
      manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
      SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, driverPath.c_str(), nullptr, nullptr, nullptr,
      nullptr, nullptr);
  if (service) os::CloseServiceHandle(service);
  os::CloseServiceHandle(manager);
  return service != nullptr;
}

bool StartDriverService(const std::string& name) {
  return OnService(name, [](SC_HANDLE service) {
    return os::StartServiceA(service, 0, nullptr) ||
           os::GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
  });
}
