#include "disklib/device/SatCommandBlock.h"

#include <cstring>

namespace {

// Byte 2: off-line 0, check condition 0, transfer direction (from the device), byte/block
// set, transfer length in the count register. A command without data sets none of them.
uint8_t TransferByte(AtaDirection direction) {
  switch (direction) {
    case AtaDirection::Out: return 0x06;
    case AtaDirection::In: return 0x0E;
    default: return 0x00;
  }
}

}  // namespace

uint8_t BuildSatCommandBlock(const AtaCommandShape& shape, const uint8_t current[8],
                             const uint8_t previous[8], uint8_t cdb[16]) {
  std::memset(cdb, 0, 16);
  // Task file order: features, count, LBA low, LBA mid, LBA high, device, command.
  if (shape.is48) {
    const uint8_t block[16] = {0x85,
                               uint8_t(shape.protocol * 2 + 1),  // with the extend bit
                               TransferByte(shape.direction),
                               previous[0], current[0],
                               previous[1], current[1],
                               previous[2], current[2],
                               previous[3], current[3],
                               previous[4], current[4],
                               current[5], current[6], 0};
    std::memcpy(cdb, block, 16);
    return 16;
  }
  const uint8_t block[12] = {0xA1, uint8_t(shape.protocol * 2), TransferByte(shape.direction),
                             current[0], current[1], current[2], current[3], current[4],
                             current[5], current[6], 0, 0};
  std::memcpy(cdb, block, 12);
  return 12;
}
