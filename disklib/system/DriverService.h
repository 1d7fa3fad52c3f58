// Registering, starting, stopping and deleting a kernel-driver service. Each operation
// opens the local service control manager and the service with all access and closes
// every handle it opened; failing to open either gives false.
#pragma once

#include <string>

bool StopDriverService(const std::string& name);
// Stops the service first.
bool DeleteDriverService(const std::string& name);
// Deletes any earlier registration first; registers a demand-start kernel driver.
bool InstallDriverService(const std::string& driverPath, const std::string& name);
// True also when the service was running already.
bool StartDriverService(const std::string& name);
