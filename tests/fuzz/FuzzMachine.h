// A one-drive simulated machine whose answers to one ATA command are the fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "disklib/device/DiskDevice.h"
#include "platform/sim/Machine.h"

namespace fuzz {

inline constexpr const char* kDrive = "\\\\.\\PhysicalDrive0";

inline void UseDriveAnswering(uint8_t command, const uint8_t* data, size_t size) {
  std::string hex;
  char byte[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    hex += byte;
  }
  sim::SetCurrent(sim::ParseMachine(R"({"disks": [{"id": "d0",
    "paths": ["\\\\.\\PhysicalDrive0"], "routes": ["ata"],
    "identify": {"model": "QUORVAN ZR-256T3A", "max48": 500118192},
    "vendor": {"firmwareName": "T3A0C12", "linkSpeed": 3, "reservedSpace": 97},
    "smart": {"attributes": []},
    "faults": [{"kind": "replace", "command": )" + std::to_string(command) +
                                   R"(, "data": ")" + hex + R"("}]}]})"));
}

inline _COMMAND_ROUTE Route() {
  _COMMAND_ROUTE route;
  route.OsVersion = 6;
  route.TimeoutSeconds = 60;
  return route;
}

}  // namespace fuzz
