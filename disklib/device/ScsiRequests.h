// The SCSI pass-through requests of the SAT routes: the header, a sense area behind it and,
// for the buffered variant, the data area. Offsets follow from sizeof, so the 64-bit
// layout is right too (in the 32-bit build: sense at 48, data at 112).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

constexpr uint32_t kScsiSenseAreaSize = 64;
constexpr uint32_t kScsiBufferedDataLimit = 16384;

struct ScsiPassThroughDirectWithSense {
  SCSI_PASS_THROUGH_DIRECT header;
  ULONG filler;  // keeps the sense area four bytes past the header, as adapters expect
  UCHAR sense[kScsiSenseAreaSize];
};

struct ScsiPassThroughWithBuffers {
  SCSI_PASS_THROUGH header;
  ULONG filler;
  UCHAR sense[kScsiSenseAreaSize];
  UCHAR data[kScsiBufferedDataLimit];
};
