// The SCSI/ATA translation of a USB or SAS bridge (and of a RAID adapter's pass-through):
// an ATA PASS-THROUGH (12) or (16) command block is checked field by field, run on the
// drive model, and a failed ATA command comes back as CHECK CONDITION with the sense data
// a SAT bridge reports. A bridge that does not know ATA PASS-THROUGH answers ILLEGAL
// REQUEST.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

constexpr uint8_t kScsiGood = 0x00;
constexpr uint8_t kScsiCheckCondition = 0x02;

struct ScsiReply {
  uint8_t status = kScsiGood;
  std::vector<uint8_t> sense;
  bool shortReturn = false;
};

// Runs one command block with the request's data direction and buffer; a translator that
// does not know ATA PASS-THROUGH (`knowsSat` false) answers ILLEGAL REQUEST. Returns false
// when the control call itself fails (call.error says why).
bool RunSatCommandBlock(Machine& machine, DiskDeviceModel& disk, bool knowsSat, const uint8_t* cdb,
                        uint32_t cdbLength, DataDirection direction, uint8_t* data,
                        uint32_t length, const char* route, IoctlCall& call, ScsiReply& reply);

}  // namespace sim
