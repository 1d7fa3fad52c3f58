// What the command layer knows of each ATA command code: data direction, transfer
// protocol (the SAT protocol numbers), expected data length, 48-bit and DMA membership.
#pragma once

#include <cstdint>

enum class AtaDirection { None, In, Out, NotFixed };

namespace AtaProtocol {
constexpr uint8_t NonData = 3;
constexpr uint8_t PioIn = 4;
constexpr uint8_t PioOut = 5;
constexpr uint8_t Dma = 6;
constexpr uint8_t Fpdma = 12;
}  // namespace AtaProtocol

struct AtaCommandClass {
  AtaDirection direction = AtaDirection::NotFixed;
  uint8_t protocol = 0;          // 0 when it follows from the lengths
  int64_t expectedLength = -1;   // bytes; -1 for any
};

AtaCommandClass ClassifyAtaCommand(uint8_t command, uint16_t features, uint16_t count,
                                   uint16_t lbaLow);
bool IsAta48BitCommand(uint8_t command);
bool IsAtaDmaCommand(uint8_t command);

// A command after packing and the parameter checks: what a route transports.
struct AtaCommandShape {
  uint8_t command = 0;
  bool is48 = false;
  bool dma = false;
  AtaDirection direction = AtaDirection::None;  // None, In or Out as it will be sent
  uint8_t protocol = AtaProtocol::NonData;
  uint32_t length = 0;                          // data bytes
  uint32_t timeoutSeconds = 60;
  uint32_t senseLength = 32;                    // sense bytes decoded after a SCSI error
};
