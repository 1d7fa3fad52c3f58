// Helpers for tests on the simulated machine: load a machine from fixture text and reach
// its drives.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "disklib/device/DiskDevice.h"
#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace test {

// Makes a machine from fixture JSON the current one and returns it.
inline sim::Machine& UseMachine(const std::string& json) {
  sim::SetCurrent(sim::ParseMachine(json));
  return sim::Current();
}

// A machine with one SATA disk at \\.\PhysicalDrive0 whose identify fields and faults are
// given as JSON members ("identify": {...}, "faults": [...]).
inline sim::Machine& UseOneDisk(const std::string& members = "") {
  std::string disk = R"({"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"], "routes": ["ata"])";
  if (members.empty())
    disk += R"(, "identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV1", "max48": 500118192})";
  else
    disk += ", " + members;
  return UseMachine(R"({"disks": [)" + disk + "}]}");
}

// The error a machine fixture is refused with, or "(accepted)".
inline std::string LoadError(const std::string& json) {
  try {
    sim::ParseMachine(json);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(accepted)";
}

// Sets the last error to a value no call gives, so that a failure path which forgets to
// set it, or reads it after another call changed it, shows 0xDEADBEEF instead of the error.
inline void PoisonLastError() { os::SetLastError(0xDEADBEEF); }

inline constexpr const char* kDrive0 = "\\\\.\\PhysicalDrive0";

// The route every caller builds for a drive on a SATA port of Vista or later.
inline _COMMAND_ROUTE SataRoute(uint8_t* out = nullptr, uint8_t* outPrevious = nullptr) {
  _COMMAND_ROUTE route;
  route.OsVersion = 6;
  route.TimeoutSeconds = 60;
  route.OutRegisters = out;
  route.OutPreviousRegisters = outPrevious;
  return route;
}

inline std::string LogText(const CommandLog& log) {
  std::string text;
  for (const auto& line : log) text += line.message + "\n";
  return text;
}

// Opens the machine's first drive for operations that take a handle.
class OpenDrive {
 public:
  explicit OpenDrive(const char* path = kDrive0) {
    handle = os::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 3, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  }
  ~OpenDrive() {
    if (handle != INVALID_HANDLE_VALUE) os::CloseHandle(handle);
  }
  HANDLE handle;
};

}  // namespace test
