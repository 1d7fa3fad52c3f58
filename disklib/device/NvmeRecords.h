// Decoded NVMe pages: Identify Controller, Identify Namespace and the SMART / Health
// Information log (log page 02h). The decoders read the bytes as the NVMe base
// specification lays them out (little-endian) and take nothing else for granted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An unsigned 128-bit counter of the health log, kept as two halves so that the 32-bit
// builds carry it too.
struct NvmeCounter {
  uint64_t low = 0;
  uint64_t high = 0;
  bool operator==(const NvmeCounter& other) const {
    return low == other.low && high == other.high;
  }
};

// The counter in decimal digits, every bit of it.
std::string NvmeCounterText(const NvmeCounter& counter);
// The counter as a floating-point number (for sums that may pass 2^64).
double NvmeCounterValue(const NvmeCounter& counter);

// Bytes of one data unit of the health log's read and written counts.
constexpr uint64_t kNvmeDataUnitBytes = 512000;
constexpr size_t kNvmeIdentifyBytes = 4096;
constexpr size_t kNvmeHealthLogBytes = 512;
constexpr uint8_t kNvmeHealthLogId = 0x02;
constexpr uint32_t kNvmeAllNamespaces = 0xFFFFFFFFu;

constexpr uint16_t kNvmeOacsSelfTest = 0x0010;

// Bits of the critical warning byte.
namespace NvmeWarning {
constexpr uint8_t SpareBelowThreshold = 0x01;
constexpr uint8_t Temperature = 0x02;
constexpr uint8_t ReliabilityDegraded = 0x04;
constexpr uint8_t ReadOnly = 0x08;
constexpr uint8_t VolatileBackupFailed = 0x10;
constexpr uint8_t PersistentMemoryReadOnly = 0x20;
}  // namespace NvmeWarning

struct _NVME_CONTROLLER {
  uint16_t pciVendorId = 0;
  std::string serialNumber;      // blanks trimmed
  std::string model;             // blanks trimmed
  std::string firmwareRevision;  // blanks trimmed
  uint16_t optionalAdminCommands = 0;      // OACS; bit 4: Device Self-test
  uint8_t logPageAttributes = 0;
  uint16_t extendedSelfTestMinutes = 0;    // EDSTT
  uint16_t warningTemperatureKelvin = 0;   // 0: the controller reports none
  uint16_t criticalTemperatureKelvin = 0;  // 0: the controller reports none
  NvmeCounter totalCapacityBytes;          // 0: not reported
  uint32_t namespaceCount = 0;
};

struct _NVME_NAMESPACE {
  uint32_t namespaceId = 0;  // the one the page was asked for
  uint64_t sizeBlocks = 0;
  uint64_t capacityBlocks = 0;
  uint64_t usedBlocks = 0;
  uint32_t blockBytes = 0;  // of the format in use
  uint64_t totalBytes = 0;  // sizeBlocks x blockBytes
};

struct _NVME_HEALTH {
  uint8_t criticalWarning = 0;
  uint16_t temperatureKelvin = 0;  // composite temperature
  uint8_t availableSpare = 0;      // percent
  uint8_t spareThreshold = 0;      // percent
  uint8_t percentageUsed = 0;      // may pass 100
  NvmeCounter dataUnitsRead, dataUnitsWritten;  // units of 512 000 bytes
  NvmeCounter hostReadCommands, hostWriteCommands;
  NvmeCounter controllerBusyMinutes;
  NvmeCounter powerCycles, powerOnHours, unsafeShutdowns;
  NvmeCounter mediaErrors, errorLogEntries;
  uint32_t warningTemperatureMinutes = 0;
  uint32_t criticalTemperatureMinutes = 0;
  uint16_t sensorKelvin[8] = {};  // 0: the sensor is not there
};

// Each returns false, leaving the record as it was, when fewer bytes than the whole page
// arrived.
bool DecodeNvmeController(const uint8_t* page, size_t length, _NVME_CONTROLLER& controller);
bool DecodeNvmeNamespace(const uint8_t* page, size_t length, _NVME_NAMESPACE& space);
bool DecodeNvmeHealth(const uint8_t* page, size_t length, _NVME_HEALTH& health);

// Degrees Celsius of a kelvin value, rounded as the NVMe tools do (273 K is 0 °C).
inline int NvmeCelsius(uint16_t kelvin) { return static_cast<int>(kelvin) - 273; }
