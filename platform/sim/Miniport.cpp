// IOCTL_SCSI_MINIPORT on a simulated disk: the SRB_IO_CONTROL header picks the miniport
// by its signature. "LSILOGIC" carries an ATA PASS-THROUGH command block (a RAID
// adapter's pass-through); "CMD_IDE " carries the task files. An adapter whose miniport
// does not know the signature fails the request.
#include <cstring>

#include "platform/sim/SatTranslation.h"
#include "platform/sim/SystemBuffer.h"

namespace sim {

namespace {

constexpr uint32_t kHeader = sizeof(SRB_IO_CONTROL);

// The "LSILOGIC" command area: 160 bytes after the header, data at 188.
bool LsiLogic(Machine& machine, DiskDeviceModel& disk, IoctlCall& call,
              std::vector<uint8_t>& buffer, uint32_t total) {
  uint8_t* r = buffer.data();
  if (total < 188 || r[28] != 4 || r[29] != 32) return call.Fail(ERROR_INVALID_PARAMETER);
  const uint8_t cdbLength = r[34];
  const uint32_t length = Get32(r + 48);
  if ((cdbLength != 12 && cdbLength != 16) || uint64_t(188) + length > total)
    return call.Fail(ERROR_INVALID_PARAMETER);
  DataDirection direction = DataDirection::None;
  if (length > 0 && (r[44] & 0x10)) direction = DataDirection::In;
  else if (length > 0 && (r[44] & 0x08)) direction = DataDirection::Out;

  ScsiReply reply;
  if (!RunSatCommandBlock(machine, disk, true, r + 60, cdbLength, direction, r + 188, length,
                          AtaTransportName(AtaTransport::LsiMiniport), call, reply))
    return false;
  r[31] = reply.status;
  // The adapter writes sense data to the address the request gives; only the request's
  // own sense area is memory the caller owns.
  const uint32_t senseAddress = Get32(r + 52);
  const uintptr_t ownArea = reinterpret_cast<uintptr_t>(call.in) + 156;
  if (senseAddress != 0 && senseAddress != uint32_t(ownArea & 0xFFFFFFFFu)) {
    machine.Log(disk.id, "LSILOGIC sense address outside the request: sense not written");
  } else if (senseAddress != 0 && ownArea <= 0xFFFFFFFFu) {
    std::memcpy(r + 156, reply.sense.data(), std::min<size_t>(reply.sense.size(), 32));
  }
  ReturnSystemBuffer(call, buffer, reply.shortReturn ? total / 2 : total);
  return true;
}

// The "CMD_IDE " command area: 44 bytes after the header with the registers at 44, data
// at the offset the area gives (44 from the area's start).
bool CmdIde(Machine& machine, DiskDeviceModel& disk, IoctlCall& call,
            std::vector<uint8_t>& buffer, uint32_t total) {
  uint8_t* r = buffer.data();
  const SRB_IO_CONTROL* header = reinterpret_cast<const SRB_IO_CONTROL*>(r);
  if (total < 72 || header->ControlCode != 0x4202C || Get16(r + 28) != 44)
    return call.Fail(ERROR_INVALID_PARAMETER);
  const uint32_t flags = Get16(r + 30);
  const uint32_t length = Get32(r + 36);
  const uint32_t dataAt = kHeader + Get32(r + 40);
  if (uint64_t(dataAt) + length > total) return call.Fail(ERROR_INVALID_PARAMETER);

  AtaRequest ata;
  uint8_t* regs = r + 44;
  ata.current = {regs[0], regs[1], regs[2], regs[3], regs[4], regs[5], regs[6], 0};
  ata.previous = {regs[10], regs[11], regs[7], regs[8], regs[9], 0, 0, 0};
  ata.is48 = flags & 4;
  if (length > 0 && (flags & 2)) ata.direction = DataDirection::In;
  else if (length > 0 && (flags & 1)) ata.direction = DataDirection::Out;
  if (ata.direction != DataDirection::None) {
    ata.data = r + dataAt;
    ata.length = length;
  }
  ata.route = AtaTransportName(AtaTransport::CmdIdeMiniport);

  AtaOutcome outcome;
  bool shortReturn = false;
  if (!machine.RunAta(disk, ata, outcome, call, shortReturn)) return false;
  const auto& c = outcome.current;
  const auto& p = outcome.previous;
  const uint8_t returned[12] = {c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                                p[2], p[3], p[4], p[0], p[1]};
  std::memcpy(regs, returned, sizeof returned);
  ReturnSystemBuffer(call, buffer, shortReturn ? total / 2 : total);
  return true;
}

}  // namespace

bool DiskDeviceModel::ScsiMiniport(Machine& machine, IoctlCall& call) {
  if (call.inSize < kHeader || !call.in) return call.Fail(ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> buffer = TakeSystemBuffer(call);
  SRB_IO_CONTROL header;
  std::memcpy(&header, buffer.data(), sizeof header);
  const uint64_t total = uint64_t(kHeader) + header.Length;
  if (header.HeaderLength != kHeader || total > call.inSize)
    return call.Fail(ERROR_INVALID_PARAMETER);
  const std::string signature(reinterpret_cast<const char*>(header.Signature), 8);
  if (signature == "LSILOGIC" && Answers("lsi_miniport"))
    return LsiLogic(machine, *this, call, buffer, uint32_t(total));
  if (signature == "CMD_IDE " && Answers("cmd_ide_miniport"))
    return CmdIde(machine, *this, call, buffer, uint32_t(total));
  machine.Log(id, "miniport does not know the signature \"" + signature + "\"");
  return call.Fail(ERROR_INVALID_FUNCTION);
}

}  // namespace sim
