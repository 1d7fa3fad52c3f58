#include "disklib/device/AtaCommandTable.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool In(uint8_t command, std::initializer_list<uint8_t> codes) {
  return std::find(codes.begin(), codes.end(), command) != codes.end();
}

int64_t Sectors8(uint16_t count) { return (count & 0xFF) ? (count & 0xFF) * 512LL : 131072; }
int64_t Sectors16(uint16_t count) { return count ? count * 512LL : 33554432; }

}  // namespace

bool IsAta48BitCommand(uint8_t command) {
  return In(command, {0x06, 0x24, 0x25, 0x27, 0x29, 0x2F, 0x34, 0x35, 0x37, 0x39, 0x3F, 0x42,
                      0x60, 0x61, 0xEA});
}

bool IsAtaDmaCommand(uint8_t command) {
  return In(command, {0x06, 0x25, 0x26, 0x2A, 0x35, 0x36, 0x3A, 0x3D, 0x3E, 0x60, 0x61, 0xC7,
                      0xC8, 0xCA, 0xCC});
}

AtaCommandClass ClassifyAtaCommand(uint8_t command, uint16_t features, uint16_t count,
                                   uint16_t lbaLow) {
  using D = AtaDirection;
  namespace P = AtaProtocol;
  if (In(command, {0x00, 0x27, 0x37, 0x40, 0x42, 0x70, 0xC6, 0xD2, 0xD4, 0xD8, 0xD9, 0xDA, 0xE0,
                   0xE1, 0xE2, 0xE3, 0xE5, 0xE6, 0xE7, 0xEA, 0xEF, 0xF3, 0xF5, 0xF8, 0xF9}))
    return {D::None, P::NonData, 0};
  switch (command) {
    case 0x06: return {D::Out, P::Dma, count * 512LL};
    case 0x20: case 0xC4: return {D::In, P::PioIn, Sectors8(count)};
    case 0x24: case 0x29: return {D::In, P::PioIn, Sectors16(count)};
    case 0x25: return {D::In, P::Dma, Sectors16(count)};
    case 0x2F: return {D::In, P::PioIn, count * 512LL};
    case 0x30: case 0xC5: return {D::Out, P::PioOut, Sectors8(count)};
    case 0x34: case 0x39: return {D::Out, P::PioOut, Sectors16(count)};
    case 0x35: return {D::Out, P::Dma, Sectors16(count)};
    case 0x3F: return {D::Out, P::PioOut, count * 512LL};
    case 0x60: return {D::In, P::Fpdma, Sectors16(features)};
    case 0x61: return {D::Out, P::Fpdma, Sectors16(features)};
    // DOWNLOAD MICROCODE counts its blocks in the count (low) and LBA low (high) registers.
    case 0x92: return {D::Out, P::PioOut, ((count & 0xFF) | (lbaLow & 0xFF) << 8) * 512LL};
    case 0xC8: return {D::In, P::Dma, Sectors8(count)};
    case 0xCA: return {D::Out, P::Dma, Sectors8(count)};
    case 0xD0: case 0xE4: case 0xEC: return {D::In, P::PioIn, 512};
    case 0xD5: return {D::In, P::PioIn, (count & 0xFF) * 512LL};
    case 0xD6: return {D::Out, P::PioOut, (count & 0xFF) * 512LL};
    case 0xE8: case 0xF1: case 0xF2: case 0xF4: case 0xF6: return {D::Out, P::PioOut, 512};
    default: return {D::NotFixed, 0, -1};
  }
}
