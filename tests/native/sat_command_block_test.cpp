// ATA PASS-THROUGH command blocks, byte for byte, as the SCSI routes and the "LSILOGIC"
// route send them.
#include <gtest/gtest.h>

#include <vector>

#include "disklib/device/SatCommandBlock.h"

namespace {

struct BlockCase {
  const char* label;
  AtaCommandShape shape;
  std::vector<uint8_t> current, previous;
  std::vector<uint8_t> expected;
};

AtaCommandShape Shape(uint8_t command, bool is48, AtaDirection direction, uint8_t protocol) {
  AtaCommandShape shape;
  shape.command = command;
  shape.is48 = is48;
  shape.direction = direction;
  shape.protocol = protocol;
  return shape;
}

TEST(SatCommandBlock, MatchesTheTranslationTable) {
  using D = AtaDirection;
  const BlockCase cases[] = {
      {"IDENTIFY DEVICE: protocol 4, data-in, byte/block, length in count",
       Shape(0xEC, false, D::In, 4), {0, 0, 0, 0, 0, 0, 0xEC, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
       {0xA1, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00, 0x00}},
      {"READ LOG EXT: 16-byte block with the extend bit",
       Shape(0x2F, true, D::In, 4), {0x00, 0x01, 0x30, 0x00, 0x00, 0x40, 0x2F, 0},
       {0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 0},
       {0x85, 0x09, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x40, 0x2F,
        0x00}},
      {"48-bit registers interleave previous and current",
       Shape(0x25, true, D::In, 6), {0x11, 0x22, 0x33, 0x44, 0x55, 0x40, 0x25, 0},
       {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0, 0, 0},
       {0x85, 0x0D, 0x0E, 0xA1, 0x11, 0xA2, 0x22, 0xA3, 0x33, 0xA4, 0x44, 0xA5, 0x55, 0x40, 0x25,
        0x00}},
      {"SMART READ DATA: 28-bit registers in order",
       Shape(0xB0, false, D::In, 4), {0xD0, 0x01, 0x00, 0x4F, 0xC2, 0xA0, 0xB0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0xA1, 0x08, 0x0E, 0xD0, 0x01, 0x00, 0x4F, 0xC2, 0xA0, 0xB0, 0x00, 0x00}},
      {"SECURITY SET PASSWORD: PIO data-out", Shape(0xF1, false, D::Out, 5),
       {0, 0, 0, 0, 0, 0, 0xF1, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
       {0xA1, 0x0A, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF1, 0x00, 0x00}},
      {"SECURITY ERASE PREPARE: non-data", Shape(0xF3, false, D::None, 3),
       {0, 0, 0, 0, 0, 0, 0xF3, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
       {0xA1, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF3, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    uint8_t cdb[16];
    std::fill(std::begin(cdb), std::end(cdb), 0xEE);
    const uint8_t length = BuildSatCommandBlock(c.shape, c.current.data(), c.previous.data(), cdb);
    ASSERT_EQ(length, c.expected.size());
    EXPECT_EQ(std::vector<uint8_t>(cdb, cdb + length), c.expected);
    for (int i = length; i < 16; ++i) EXPECT_EQ(cdb[i], 0) << "byte " << i;
  }
}

}  // namespace
