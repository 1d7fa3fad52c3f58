// ATA PASS-THROUGH command blocks of the SCSI/ATA Translation standard: the 16-byte block
// for 48-bit commands, the 12-byte block for the others. The two SCSI pass-through routes
// and the "LSILOGIC" miniport route carry them.
#pragma once

#include <cstdint>

#include "disklib/device/AtaCommandTable.h"

// Fills `cdb` (16 bytes, cleared first) and returns the block length, 16 or 12.
uint8_t BuildSatCommandBlock(const AtaCommandShape& shape, const uint8_t current[8],
                             const uint8_t previous[8], uint8_t cdb[16]);
