// Fixture parsing of a disk's NVMe controller (the members are listed in NvmeController.h).
#include "platform/sim/FixtureJson.h"
#include "platform/sim/MachineParts.h"

namespace sim {

using nlohmann::json;

void ParseNvme(const json& disk, DiskDeviceModel& model) {
  const json* n = Object(disk, "nvme");
  if (!n) return;
  NvmeController& c = model.nvme;
  c.present = true;
  c.model = Get<std::string>(*n, "model", "");
  c.serial = Get<std::string>(*n, "serial", "");
  c.firmware = Get<std::string>(*n, "firmware", "");
  c.vendorId = Get<uint16_t>(*n, "vendorId", 0);
  c.warningTemperature = Get<uint16_t>(*n, "warningTemperature", 0);
  c.criticalTemperature = Get<uint16_t>(*n, "criticalTemperature", 0);
  c.namespaceBlocks = Get<uint64_t>(*n, "namespaceBlocks", 0);
  c.blockBytes = Get<uint32_t>(*n, "blockBytes", 512);
  if (c.blockBytes < 512 || (c.blockBytes & (c.blockBytes - 1)) != 0)
    throw MemberError("blockBytes", "is a power of two of 512 or more");
  // The NVMe driver presents namespace N as LUN N - 1 of its adapter.
  c.namespaceId = static_cast<uint32_t>(model.storage.lun) + 1;
  c.healthLog = Get<bool>(*n, "healthLog", true);
  if (const json* h = Object(*n, "health")) {
    NvmeHealthValues& v = c.health;
    v.criticalWarning = Get<uint8_t>(*h, "criticalWarning", 0);
    v.temperature = Get<uint16_t>(*h, "temperature", 0);
    v.availableSpare = Get<uint8_t>(*h, "availableSpare", 100);
    v.spareThreshold = Get<uint8_t>(*h, "spareThreshold", 10);
    v.percentageUsed = Get<uint8_t>(*h, "percentageUsed", 0);
    v.dataUnitsRead = Get<uint64_t>(*h, "dataUnitsRead", 0);
    v.dataUnitsWritten = Get<uint64_t>(*h, "dataUnitsWritten", 0);
    v.hostReadCommands = Get<uint64_t>(*h, "hostReadCommands", 0);
    v.hostWriteCommands = Get<uint64_t>(*h, "hostWriteCommands", 0);
    v.controllerBusyTime = Get<uint64_t>(*h, "controllerBusyTime", 0);
    v.powerCycles = Get<uint64_t>(*h, "powerCycles", 0);
    v.powerOnHours = Get<uint64_t>(*h, "powerOnHours", 0);
    v.unsafeShutdowns = Get<uint64_t>(*h, "unsafeShutdowns", 0);
    v.mediaErrors = Get<uint64_t>(*h, "mediaErrors", 0);
    v.errorLogEntries = Get<uint64_t>(*h, "errorLogEntries", 0);
    v.warningTemperatureTime = Get<uint32_t>(*h, "warningTemperatureTime", 0);
    v.criticalTemperatureTime = Get<uint32_t>(*h, "criticalTemperatureTime", 0);
    for (const auto& s : Array(*h, "sensors")) v.sensors.push_back(s.get<uint16_t>());
    if (v.sensors.size() > 8) throw MemberError("sensors", "holds at most 8 sensors");
  }
}

}  // namespace sim
