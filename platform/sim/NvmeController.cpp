// The simulated controller's pages, laid out as the NVMe base specification gives them.
#include "platform/sim/NvmeController.h"

#include <algorithm>

namespace sim {

namespace {

void PutLittle(std::vector<uint8_t>& page, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) page[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& page, size_t at, size_t width, const std::string& text) {
  std::fill(page.begin() + at, page.begin() + at + width, ' ');
  std::copy_n(text.begin(), std::min(width, text.size()), page.begin() + at);
}

int Log2(uint32_t value) {
  int shift = 0;
  while (value > 1) {
    value >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

std::vector<uint8_t> NvmeController::IdentifyControllerPage() const {
  std::vector<uint8_t> page(4096, 0);
  PutLittle(page, 0, vendorId, 2);
  PutText(page, 4, 20, serial);
  PutText(page, 24, 40, model);
  PutText(page, 64, 8, firmware);
  if (selfTest.supported) {
    page[256] |= 0x10;  // OACS: Device Self-test
    PutLittle(page, 316, static_cast<uint64_t>((selfTest.extendedSeconds + 59) / 60), 2);  // EDSTT
  }
  PutLittle(page, 266, warningTemperature, 2);
  PutLittle(page, 268, criticalTemperature, 2);
  PutLittle(page, 280, namespaceBlocks * blockBytes, 8);  // TNVMCAP
  PutLittle(page, 516, namespaceId, 4);                   // NN: the highest namespace
  return page;
}

std::vector<uint8_t> NvmeController::IdentifyNamespacePage() const {
  std::vector<uint8_t> page(4096, 0);
  PutLittle(page, 0, namespaceBlocks, 8);
  PutLittle(page, 8, namespaceBlocks, 8);
  PutLittle(page, 16, namespaceBlocks, 8);
  page[26] = 0;  // LBA format 0 in use
  page[128 + 2] = static_cast<uint8_t>(Log2(blockBytes));
  return page;
}

std::vector<uint8_t> NvmeController::HealthLogPage() const {
  std::vector<uint8_t> page(512, 0);
  const NvmeHealthValues& h = health;
  page[0] = h.criticalWarning;
  PutLittle(page, 1, h.temperature, 2);
  page[3] = h.availableSpare;
  page[4] = h.spareThreshold;
  page[5] = h.percentageUsed;
  PutLittle(page, 32, h.dataUnitsRead, 8);
  PutLittle(page, 48, h.dataUnitsWritten, 8);
  PutLittle(page, 64, h.hostReadCommands, 8);
  PutLittle(page, 80, h.hostWriteCommands, 8);
  PutLittle(page, 96, h.controllerBusyTime, 8);
  PutLittle(page, 112, h.powerCycles, 8);
  PutLittle(page, 128, h.powerOnHours, 8);
  PutLittle(page, 144, h.unsafeShutdowns, 8);
  PutLittle(page, 160, h.mediaErrors, 8);
  PutLittle(page, 176, h.errorLogEntries, 8);
  PutLittle(page, 192, h.warningTemperatureTime, 4);
  PutLittle(page, 196, h.criticalTemperatureTime, 4);
  for (size_t i = 0; i < h.sensors.size() && i < 8; ++i)
    PutLittle(page, 200 + 2 * i, h.sensors[i], 2);
  return page;
}

}  // namespace sim
