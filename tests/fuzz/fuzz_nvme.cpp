// NVMe identify pages and health logs of any content and any length, handed to the
// decoders exactly as they arrived (a heap copy of the input's own size, so that a read
// past the reply's end is caught).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "disklib/device/NvmeRecords.h"

namespace {

void CheckCounter(const NvmeCounter& counter) {
  const std::string text = NvmeCounterText(counter);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) std::abort();
  if (counter.high == 0 && text != std::to_string(counter.low)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> reply(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(reply.get(), data, size);

  _NVME_CONTROLLER controller;
  if (DecodeNvmeController(reply.get(), size, controller)) CheckCounter(controller.totalCapacityBytes);
  _NVME_NAMESPACE space;
  if (DecodeNvmeNamespace(reply.get(), size, space) && space.blockBytes != 0 &&
      space.totalBytes != 0 && space.totalBytes / space.blockBytes != space.sizeBlocks)
    std::abort();
  _NVME_HEALTH health;
  if (DecodeNvmeHealth(reply.get(), size, health)) {
    for (const NvmeCounter* counter :
         {&health.dataUnitsRead, &health.dataUnitsWritten, &health.hostReadCommands,
          &health.hostWriteCommands, &health.controllerBusyMinutes, &health.powerCycles,
          &health.powerOnHours, &health.unsafeShutdowns, &health.mediaErrors,
          &health.errorLogEntries})
      CheckCounter(*counter);
  }
  return 0;
}
