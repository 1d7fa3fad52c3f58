// The maker's vendor-unique protocol: a 512-byte command block written with command 0xFF
// (features 0xFC), the answer read back with 0xFD; and the EEPROM read pair of 0xE4.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Up to 14 command bytes at the start of the vendor command block.
using VendorCommand = std::array<uint8_t, 14>;

// The three bytes the maker's drives expect in LBA low, mid and high of both EEPROM
// commands before they open their EEPROM.
constexpr uint8_t kEepromKey[3] = {0x51, 0x56, 0x4E};

// Header magic of the answers of request 0x0D: "TsRn" read as a little-endian 32-bit value.
constexpr uint32_t kVendorHeaderMagic = 'T' | 's' << 8 | 'R' << 16 | 'n' << 24;

// The hardware family page read with request 0x21.
struct _HARDWARE_MODEL {
  std::string modelName;
  std::string reserved;  // not filled
  double version = 0;
  int32_t hardwareCode = -1;  // 22 or 23 (first family), 31 (second family)
  std::string agingName;
  double aging = 0;
  std::string subtrackName;
  int32_t subtrack = 0;
  std::string blockNumberName;
  int32_t blockNumber = 0;
  std::string ecTableSizeName;
  int32_t ecTableSize = 0;
  std::string vacTableSizeName;
  int32_t vacTableSize = 0;
  std::string blockPairNumberName;
  int32_t blockPairNumber = 0;
};

// One name/value pair of the page as decoded; the value text is empty when the name did
// not match or the value did not parse.
struct HardwarePair {
  std::string name;
  std::string valueText;
  double value = 0;
};
