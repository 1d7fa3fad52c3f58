// A simulated NVMe controller with one namespace: its Identify Controller and Identify
// Namespace pages and its SMART / Health Information log, as the protocol-specific query
// of the storage stack returns them.
//
// Fixture, inside a disk: "nvme": {"model", "serial", "firmware", "vendorId",
//   "warningTemperature" (kelvin, 0: none), "criticalTemperature", "namespaceBlocks",
//   "blockBytes" (512), "healthLog" (false: the controller keeps no such log),
//   "health": {"criticalWarning", "temperature" (kelvin), "availableSpare",
//   "spareThreshold", "percentageUsed", "dataUnitsRead", "dataUnitsWritten",
//   "hostReadCommands", "hostWriteCommands", "controllerBusyTime", "powerCycles",
//   "powerOnHours", "unsafeShutdowns", "mediaErrors", "errorLogEntries",
//   "warningTemperatureTime", "criticalTemperatureTime", "sensors": [kelvin, ...]}}.
// Command faults name the admin opcode: 0x06 identify, 0x02 get log page, 0x14 Device
// Self-test. A disk's "selfTest" member (SelfTestModel.h) gives the controller Device
// Self-test (OACS bit 4) and its log page 06h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/SelfTestModel.h"

namespace sim {

struct NvmeHealthValues {
  uint8_t criticalWarning = 0;
  uint16_t temperature = 0;
  uint8_t availableSpare = 100, spareThreshold = 10, percentageUsed = 0;
  uint64_t dataUnitsRead = 0, dataUnitsWritten = 0;
  uint64_t hostReadCommands = 0, hostWriteCommands = 0, controllerBusyTime = 0;
  uint64_t powerCycles = 0, powerOnHours = 0, unsafeShutdowns = 0;
  uint64_t mediaErrors = 0, errorLogEntries = 0;
  uint32_t warningTemperatureTime = 0, criticalTemperatureTime = 0;
  std::vector<uint16_t> sensors;
};

struct NvmeController {
  bool present = false;
  std::string model, serial, firmware;
  uint16_t vendorId = 0;
  uint16_t warningTemperature = 0, criticalTemperature = 0;
  uint64_t namespaceBlocks = 0;
  uint32_t blockBytes = 512;
  uint32_t namespaceId = 1;  // the disk's LUN + 1, as the NVMe driver numbers them
  bool healthLog = true;
  NvmeHealthValues health;
  SelfTestModel selfTest;

  std::vector<uint8_t> IdentifyControllerPage() const;  // 4096 bytes
  std::vector<uint8_t> IdentifyNamespacePage() const;   // 4096 bytes
  std::vector<uint8_t> HealthLogPage() const;           // 512 bytes
  std::vector<uint8_t> SelfTestLogPage(double now);     // 564 bytes (NvmeSelfTest.cpp)
};

}  // namespace sim
