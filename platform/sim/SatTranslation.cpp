#include "platform/sim/SatTranslation.h"

namespace sim {

namespace {

constexpr uint8_t kIllegalRequest = 0x05;
constexpr uint8_t kAbortedCommand = 0x0B;
constexpr uint8_t kInvalidOperationCode = 0x20;
constexpr uint8_t kInvalidFieldInCdb = 0x24;
constexpr uint8_t kAtaPassThroughInformation = 0x1D;  // with ASC 0x00

void CheckCondition(const DiskDeviceModel& disk, uint8_t key, uint8_t asc, uint8_t ascq,
                    ScsiReply& reply) {
  reply.status = kScsiCheckCondition;
  if (disk.descriptorSense)
    reply.sense = {0x72, key, asc, ascq, 0, 0, 0, 0};
  else
    reply.sense = {0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, ascq, 0, 0, 0, 0};
}

// The ATA registers of a failed command: the ATA status return descriptor in descriptor
// format, the information and command-specific fields in fixed format.
void AtaErrorSense(const DiskDeviceModel& disk, bool extend, const AtaOutcome& outcome,
                   ScsiReply& reply) {
  const auto& c = outcome.current;   // error, count, LBA low/mid/high, device, status
  const auto& p = outcome.previous;  // high-order bytes
  reply.status = kScsiCheckCondition;
  if (disk.descriptorSense) {
    reply.sense = {0x72, kAbortedCommand, 0x00, kAtaPassThroughInformation, 0, 0, 0, 14,
                   0x09, 0x0C, uint8_t(extend ? 1 : 0), c[0], p[1], c[1],
                   p[2], c[2], p[3], c[3], p[4], c[4], c[5], c[6]};
    return;
  }
  const bool countUpper = extend && p[1] != 0;
  const bool lbaUpper = extend && (p[2] | p[3] | p[4]) != 0;
  reply.sense = {0x70, 0, kAbortedCommand, c[0], c[6], c[5], c[1], 10,
                 uint8_t((extend ? 0x80 : 0) | (countUpper ? 0x40 : 0) | (lbaUpper ? 0x20 : 0)),
                 c[2], c[3], c[4], 0x00, kAtaPassThroughInformation, 0, 0, 0, 0};
}

// Protocol and byte 2 against the request's direction, as a bridge checks them.
bool FieldsAgree(uint8_t protocol, uint8_t transfer, DataDirection direction, uint32_t length) {
  const uint8_t lengthField = transfer & 0x03;
  const bool blocks = transfer & 0x04;
  const bool fromDevice = transfer & 0x08;
  switch (protocol) {
    case 3:  // non-data
      return lengthField == 0 && direction == DataDirection::None;
    case 4:  // PIO data-in
    case 5:  // PIO data-out
    case 6:  // DMA
    case 12:  // FPDMA
      if (lengthField == 0 || !blocks || length == 0 || direction == DataDirection::None)
        return false;
      if (protocol == 4 && direction != DataDirection::In) return false;
      if (protocol == 5 && direction != DataDirection::Out) return false;
      return fromDevice == (direction == DataDirection::In);
    default:
      return false;
  }
}

}  // namespace

bool RunSatCommandBlock(Machine& machine, DiskDeviceModel& disk, bool knowsSat, const uint8_t* cdb,
                        uint32_t cdbLength, DataDirection direction, uint8_t* data,
                        uint32_t length, const char* route, IoctlCall& call, ScsiReply& reply) {
  reply = ScsiReply();
  const bool sat16 = cdbLength >= 16 && cdb[0] == 0x85;
  const bool sat12 = cdbLength >= 12 && cdb[0] == 0xA1;
  if (!knowsSat || !(sat16 || sat12)) {
    machine.Log(disk.id, "SCSI command not supported by the bridge");
    CheckCondition(disk, kIllegalRequest, kInvalidOperationCode, 0, reply);
    return true;
  }
  const uint8_t protocol = (cdb[1] >> 1) & 0x0F;
  const bool extend = sat16 && (cdb[1] & 0x01);
  if ((sat12 && (cdb[1] & 0x01)) || !FieldsAgree(protocol, cdb[2], direction, length)) {
    machine.Log(disk.id, "ATA PASS-THROUGH with an invalid field");
    CheckCondition(disk, kIllegalRequest, kInvalidFieldInCdb, 0, reply);
    return true;
  }

  AtaRequest ata;
  if (sat16) {
    ata.previous = {cdb[3], cdb[5], cdb[7], cdb[9], cdb[11], 0, 0, 0};
    ata.current = {cdb[4], cdb[6], cdb[8], cdb[10], cdb[12], cdb[13], cdb[14], 0};
  } else {
    ata.current = {cdb[3], cdb[4], cdb[5], cdb[6], cdb[7], cdb[8], cdb[9], 0};
  }
  ata.is48 = extend;
  ata.direction = direction;
  ata.data = direction == DataDirection::None ? nullptr : data;
  ata.length = direction == DataDirection::None ? 0 : length;
  ata.route = route;

  AtaOutcome outcome;
  if (!machine.RunAta(disk, ata, outcome, call, reply.shortReturn)) return false;
  if (outcome.current[6] & kStatusErr) AtaErrorSense(disk, extend, outcome, reply);
  return true;
}

}  // namespace sim
