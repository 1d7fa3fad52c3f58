// IOCTL_SCSI_PASS_THROUGH and IOCTL_SCSI_PASS_THROUGH_DIRECT on a simulated disk: the
// request is checked as the port driver checks it, and its command block goes to the
// bridge's SCSI/ATA translation.
#include <algorithm>
#include <cstring>

#include "platform/sim/SatTranslation.h"
#include "platform/sim/SystemBuffer.h"

namespace sim {

namespace {

DataDirection ScsiDirection(UCHAR dataIn, ULONG length) {
  if (length == 0) return DataDirection::None;
  if (dataIn == SCSI_IOCTL_DATA_IN) return DataDirection::In;
  if (dataIn == SCSI_IOCTL_DATA_OUT) return DataDirection::Out;
  return DataDirection::None;
}

// Both headers share one layout; only the data field differs.
template <typename Header>
bool HeaderValid(const Header& header, uint32_t bufferSize) {
  return header.Length == sizeof(Header) && header.CdbLength >= 1 && header.CdbLength <= 16 &&
         header.DataIn <= SCSI_IOCTL_DATA_UNSPECIFIED &&
         (header.SenseInfoLength == 0 ||
          uint64_t(header.SenseInfoOffset) + header.SenseInfoLength <= bufferSize);
}

template <typename Header>
void PutReply(Header& header, uint8_t* buffer, const ScsiReply& reply) {
  header.ScsiStatus = reply.status;
  const uint32_t senseLength =
      std::min<uint32_t>(header.SenseInfoLength, static_cast<uint32_t>(reply.sense.size()));
  if (senseLength) std::memcpy(buffer + header.SenseInfoOffset, reply.sense.data(), senseLength);
  header.SenseInfoLength = static_cast<UCHAR>(senseLength);
}

// Where the data lies: inside the request for the buffered code, at the caller's pointer
// for the direct one. Null when the request does not hold it.
uint8_t* DataOf(const SCSI_PASS_THROUGH& header, std::vector<uint8_t>& buffer) {
  if (uint64_t(header.DataBufferOffset) + header.DataTransferLength > buffer.size())
    return nullptr;
  return buffer.data() + header.DataBufferOffset;
}

uint8_t* DataOf(const SCSI_PASS_THROUGH_DIRECT& header, std::vector<uint8_t>&) {
  return static_cast<uint8_t*>(header.DataBuffer);
}

template <typename Header>
bool PassThrough(Machine& machine, DiskDeviceModel& disk, IoctlCall& call, const char* route) {
  if (call.inSize < sizeof(Header) || !call.in) return call.Fail(ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> buffer = TakeSystemBuffer(call);
  Header header;
  std::memcpy(&header, buffer.data(), sizeof header);
  const uint32_t size = static_cast<uint32_t>(buffer.size());
  if (!HeaderValid(header, size)) return call.Fail(ERROR_INVALID_PARAMETER);
  const DataDirection direction = ScsiDirection(header.DataIn, header.DataTransferLength);
  uint8_t* data = direction == DataDirection::None ? nullptr : DataOf(header, buffer);
  if (direction != DataDirection::None && !data) return call.Fail(ERROR_INVALID_PARAMETER);

  ScsiReply reply;
  if (!RunSatCommandBlock(machine, disk, disk.Answers("scsi_sat"), header.Cdb, header.CdbLength, direction, data,
                          header.DataTransferLength, route, call, reply))
    return false;
  PutReply(header, buffer.data(), reply);
  std::memcpy(buffer.data(), &header, sizeof header);
  ReturnSystemBuffer(call, buffer, reply.shortReturn ? sizeof header : size);
  return true;
}

}  // namespace

bool DiskDeviceModel::ScsiPassThrough(Machine& machine, IoctlCall& call) {
  return PassThrough<SCSI_PASS_THROUGH>(machine, *this, call,
                                        AtaTransportName(AtaTransport::ScsiPassThrough));
}

bool DiskDeviceModel::ScsiPassThroughDirect(Machine& machine, IoctlCall& call) {
  return PassThrough<SCSI_PASS_THROUGH_DIRECT>(
      machine, *this, call, AtaTransportName(AtaTransport::ScsiPassThroughDirect));
}

}  // namespace sim
