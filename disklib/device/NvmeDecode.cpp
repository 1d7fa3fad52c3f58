// Decoders of the NVMe identify pages and the SMART / Health Information log.
#include <cstring>

#include "disklib/device/NvmeRecords.h"

namespace {

uint64_t Little(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

NvmeCounter Counter(const uint8_t* bytes) { return {Little(bytes, 8), Little(bytes + 8, 8)}; }

// An ASCII field padded with blanks (or zeros, as some controllers leave it).
std::string Field(const uint8_t* bytes, size_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  const size_t end = text.find_last_not_of(std::string(" \0", 2));
  text.erase(end == std::string::npos ? 0 : end + 1);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return text;
}

}  // namespace

std::string NvmeCounterText(const NvmeCounter& counter) {
  // Four 32-bit limbs, most significant first, divided by ten until nothing is left.
  uint32_t limbs[4] = {static_cast<uint32_t>(counter.high >> 32),
                       static_cast<uint32_t>(counter.high),
                       static_cast<uint32_t>(counter.low >> 32),
                       static_cast<uint32_t>(counter.low)};
  std::string digits;
  bool zero = false;
  while (!zero) {
    uint64_t remainder = 0;
    zero = true;
    for (uint32_t& limb : limbs) {
      const uint64_t part = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(part / 10);
      remainder = part % 10;
      if (limb != 0) zero = false;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  return digits;
}

double NvmeCounterValue(const NvmeCounter& counter) {
  return static_cast<double>(counter.high) * 18446744073709551616.0 +
         static_cast<double>(counter.low);
}

bool DecodeNvmeController(const uint8_t* page, size_t length, _NVME_CONTROLLER& controller) {
  if (!page || length < kNvmeIdentifyBytes) return false;
  _NVME_CONTROLLER c;
  c.pciVendorId = static_cast<uint16_t>(Little(page + 0, 2));
  c.serialNumber = Field(page + 4, 20);
  c.model = Field(page + 24, 40);
  c.firmwareRevision = Field(page + 64, 8);
  c.optionalAdminCommands = static_cast<uint16_t>(Little(page + 256, 2));
  c.logPageAttributes = page[261];
  c.extendedSelfTestMinutes = static_cast<uint16_t>(Little(page + 316, 2));
  c.warningTemperatureKelvin = static_cast<uint16_t>(Little(page + 266, 2));
  c.criticalTemperatureKelvin = static_cast<uint16_t>(Little(page + 268, 2));
  c.totalCapacityBytes = Counter(page + 280);
  c.namespaceCount = static_cast<uint32_t>(Little(page + 516, 4));
  controller = c;
  return true;
}

bool DecodeNvmeNamespace(const uint8_t* page, size_t length, _NVME_NAMESPACE& space) {
  if (!page || length < kNvmeIdentifyBytes) return false;
  _NVME_NAMESPACE n;
  n.sizeBlocks = Little(page + 0, 8);
  n.capacityBlocks = Little(page + 8, 8);
  n.usedBlocks = Little(page + 16, 8);
  // FLBAS picks the LBA format in use: bits 3:0 are the low half of its index, bits 6:5
  // the high bits (a namespace may have up to 64 formats). Each format descriptor is four
  // bytes from byte 128; its byte 2 is the block size as a power of two. A size below 2^9
  // is not a valid format.
  const uint8_t format = static_cast<uint8_t>((page[26] & 0x0F) | ((page[26] >> 5) & 0x03) << 4);
  const uint8_t shift = page[128 + 4 * format + 2];
  n.blockBytes = shift >= 9 && shift < 32 ? (1u << shift) : 0;
  n.totalBytes = n.blockBytes == 0 || n.sizeBlocks > UINT64_MAX / n.blockBytes
                     ? 0
                     : n.sizeBlocks * n.blockBytes;
  space = n;
  return true;
}

bool DecodeNvmeHealth(const uint8_t* page, size_t length, _NVME_HEALTH& health) {
  if (!page || length < kNvmeHealthLogBytes) return false;
  _NVME_HEALTH h;
  h.criticalWarning = page[0];
  h.temperatureKelvin = static_cast<uint16_t>(Little(page + 1, 2));
  h.availableSpare = page[3];
  h.spareThreshold = page[4];
  h.percentageUsed = page[5];
  h.dataUnitsRead = Counter(page + 32);
  h.dataUnitsWritten = Counter(page + 48);
  h.hostReadCommands = Counter(page + 64);
  h.hostWriteCommands = Counter(page + 80);
  h.controllerBusyMinutes = Counter(page + 96);
  h.powerCycles = Counter(page + 112);
  h.powerOnHours = Counter(page + 128);
  h.unsafeShutdowns = Counter(page + 144);
  h.mediaErrors = Counter(page + 160);
  h.errorLogEntries = Counter(page + 176);
  h.warningTemperatureMinutes = static_cast<uint32_t>(Little(page + 192, 4));
  h.criticalTemperatureMinutes = static_cast<uint32_t>(Little(page + 196, 4));
  for (int i = 0; i < 8; ++i)
    h.sensorKelvin[i] = static_cast<uint16_t>(Little(page + 200 + 2 * i, 2));
  health = h;
  return true;
}
