// S.M.A.R.T. as the drive model answers it (command 0xB0 with the 0x4F/0xC2 signature):
// ENABLE OPERATIONS, READ DATA (30 entries of 12 bytes from byte 2) and READ ATTRIBUTE
// THRESHOLDS. A drive may reject any subcommand.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct SmartAttribute {
  uint8_t id = 0;
  uint16_t flags = 0;
  uint8_t current = 0;
  uint8_t worst = 0;
  uint64_t raw = 0;  // 48 bits
  uint8_t reserved = 0;
  uint8_t threshold = 0;
};

struct SmartState {
  bool supported = false;
  bool enabled = false;
  std::vector<SmartAttribute> attributes;  // at most 30 reach the data page
  std::vector<uint8_t> rejected;           // subcommands (features) the drive aborts
};

std::array<uint8_t, 512> SmartDataPage(const SmartState& smart);
std::array<uint8_t, 512> SmartThresholdPage(const SmartState& smart);
// Writes the checksum byte that makes a 512-byte S.M.A.R.T. or log page sum to 0.
void SealSmartPage(std::array<uint8_t, 512>& page);

}  // namespace sim
