#include "platform/linux/PassThrough.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/linux/WindowsErrors.h"

namespace linuxio {

namespace {

constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kSenseNoSense = 0x0;
constexpr uint8_t kSenseRecoveredError = 0x1;
constexpr uint8_t kAtaStatusError = 0x01;        // ERR
constexpr uint8_t kAtaStatusDeviceFault = 0x20;  // DF
constexpr uint8_t kAtaStatusReady = 0x50;        // DRDY and DSC: completed, no error
constexpr uint8_t kAtaStatusReturnDescriptor = 0x09;
constexpr uint16_t kHostTimeout = 0x03;    // DID_TIME_OUT
constexpr uint16_t kDriverTimeout = 0x06;  // DRIVER_TIMEOUT
constexpr unsigned kSenseSize = 64;

// Whether [offset, offset + length) lies inside a buffer of `size` bytes.
bool Inside(uint64_t offset, uint64_t length, DWORD size) {
  return offset <= size && length <= size - offset;
}

uint8_t SenseKey(const uint8_t* sense, size_t length) {
  if (length < 3) return kSenseNoSense;
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x72 || code == 0x73) return sense[1] & 0x0F;
  return sense[2] & 0x0F;
}

// The transport's verdict beside the command's own: a failed ioctl, a time-out, a lost
// device. SCSI status and sense data are the command's and are judged by the caller.
DWORD TransportError(int callError, const sg_io_hdr_t& request) {
  if (callError != 0) return WindowsError(callError);
  if (request.host_status == kHostTimeout || (request.driver_status & 0x0F) == kDriverTimeout)
    return ERROR_SEM_TIMEOUT;
  if (request.host_status != 0) return ERROR_IO_DEVICE;
  return ERROR_SUCCESS;
}

DWORD Transferred(const sg_io_hdr_t& request) {
  const int resid = request.resid;
  if (resid <= 0) return request.dxfer_len;
  return static_cast<unsigned>(resid) >= request.dxfer_len ? 0 : request.dxfer_len - resid;
}

sg_io_hdr_t NewRequest(uint8_t* cdb, uint8_t cdbLength, uint8_t* sense, uint8_t senseLength,
                       ULONG timeoutSeconds) {
  sg_io_hdr_t request;
  std::memset(&request, 0, sizeof request);
  request.interface_id = 'S';
  request.cmdp = cdb;
  request.cmd_len = cdbLength;
  request.sbp = sense;
  request.mx_sb_len = senseLength;
  request.dxfer_direction = SG_DXFER_NONE;
  // Windows takes 0 as "no time given"; the kernel would take it as its own default.
  const uint64_t milliseconds = (timeoutSeconds ? timeoutSeconds : 60) * 1000ull;
  request.timeout = static_cast<unsigned>(std::min<uint64_t>(milliseconds, 0xFFFFFFFFu));
  return request;
}

// The parts of ATA_PASS_THROUGH_EX and ATA_PASS_THROUGH_DIRECT the translation uses: they
// differ only in how the data is found.
struct AtaRequest {
  USHORT length;
  USHORT flags;
  ULONG dataLength;
  ULONG timeout;
  UCHAR* previous;
  UCHAR* current;
};

template <typename Request>
AtaRequest ViewAta(Request& request) {
  return {request.Length,       request.AtaFlags,         request.DataTransferLength,
          request.TimeOutValue, request.PreviousTaskFile, request.CurrentTaskFile};
}

// Sends one ATA request, whose data lies at `data`, and fills the request's task files and
// transferred length from what the kernel returned.
template <typename Request>
IoctlOutcome SendAta(Request& request, uint8_t* data, const SgIoCall& sgIo) {
  const AtaRequest ata = ViewAta(request);
  const bool in = ata.flags & ATA_FLAGS_DATA_IN;
  const bool out = ata.flags & ATA_FLAGS_DATA_OUT;
  if (in && out) return Failed(ERROR_INVALID_PARAMETER);
  if ((in || out) && ata.dataLength > 0 && !data) return Failed(ERROR_INVALID_PARAMETER);

  uint8_t cdb[16];
  AtaToSat16(ata.flags, ata.previous, ata.current, cdb);
  uint8_t sense[kSenseSize] = {};
  sg_io_hdr_t sg = NewRequest(cdb, sizeof cdb, sense, sizeof sense, ata.timeout);
  if ((in || out) && ata.dataLength > 0) {
    sg.dxfer_direction = in ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    sg.dxfer_len = ata.dataLength;
    sg.dxferp = data;
  }
  const DWORD transport = TransportError(sgIo(sg), sg);
  if (transport != ERROR_SUCCESS) return Failed(transport);

  const size_t senseLength = std::min<size_t>(sg.sb_len_wr, sizeof sense);
  UCHAR previous[8] = {};
  UCHAR current[8] = {};
  const bool registers = RegistersFromSense(sense, senseLength, previous, current);
  if (sg.status == kCheckCondition) {
    const uint8_t key = SenseKey(sense, senseLength);
    const bool commandFailed = key != kSenseNoSense && key != kSenseRecoveredError;
    // A failure whose registers show no error cannot be told apart from a sense layout we
    // do not know: the call fails rather than report the command as done.
    if (!registers || (commandFailed && !(current[6] & (kAtaStatusError | kAtaStatusDeviceFault))))
      return Failed(ERROR_IO_DEVICE);
  } else if (sg.status != 0) {
    return Failed(ERROR_IO_DEVICE);
  }
  if (registers) {
    std::memcpy(ata.current, current, 8);
    std::memcpy(ata.previous, previous, 8);
  } else {
    // Completed without sense data: the kernel gave no registers back, only its word that
    // the command succeeded.
    ata.current[0] = 0;
    ata.current[6] = kAtaStatusReady;
  }
  request.DataTransferLength = (in || out) ? Transferred(sg) : 0;
  IoctlOutcome outcome;
  outcome.ok = true;
  return outcome;
}

template <typename Request>
IoctlOutcome SendScsi(Request& request, uint8_t* data, uint8_t* senseArea, const SgIoCall& sgIo) {
  uint8_t cdb[16] = {};
  std::memcpy(cdb, request.Cdb, request.CdbLength);
  uint8_t sense[255] = {};
  sg_io_hdr_t sg =
      NewRequest(cdb, request.CdbLength, sense, request.SenseInfoLength, request.TimeOutValue);
  if (request.DataTransferLength > 0) {
    sg.dxfer_direction = request.DataIn == SCSI_IOCTL_DATA_IN ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    sg.dxfer_len = request.DataTransferLength;
    sg.dxferp = data;
  }
  const DWORD transport = TransportError(sgIo(sg), sg);
  if (transport != ERROR_SUCCESS) return Failed(transport);
  request.ScsiStatus = sg.status;
  const uint8_t senseLength = std::min<uint8_t>(sg.sb_len_wr, request.SenseInfoLength);
  if (senseArea) std::memcpy(senseArea, sense, senseLength);
  request.SenseInfoLength = senseLength;
  request.DataTransferLength = Transferred(sg);
  IoctlOutcome outcome;
  outcome.ok = true;
  return outcome;
}

// Checks common to both SCSI request forms; the data location is checked by the caller.
template <typename Request>
bool ScsiRequestValid(const Request& request, DWORD outSize) {
  if (request.Length != sizeof(Request)) return false;
  if (request.CdbLength == 0 || request.CdbLength > sizeof request.Cdb) return false;
  if (request.DataIn > SCSI_IOCTL_DATA_UNSPECIFIED) return false;
  if (request.DataIn == SCSI_IOCTL_DATA_UNSPECIFIED && request.DataTransferLength > 0) return false;
  return request.SenseInfoLength == 0 ||
         Inside(request.SenseInfoOffset, request.SenseInfoLength, outSize);
}

std::vector<uint8_t> SystemBuffer(const void* inBuffer, DWORD inSize, const void* outBuffer,
                                  DWORD outSize) {
  if (!outBuffer) outSize = 0;
  if (!inBuffer) inSize = 0;
  std::vector<uint8_t> system(std::max(inSize, outSize));
  if (inSize) std::memcpy(system.data(), inBuffer, inSize);
  return system;
}

IoctlOutcome Returned(IoctlOutcome outcome, const std::vector<uint8_t>& system, DWORD returned,
                      void* outBuffer, DWORD outSize) {
  if (returned > outSize) return Failed(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(outBuffer, system.data(), returned);
  outcome.returned = returned;
  return outcome;
}

}  // namespace

void AtaToSat16(USHORT ataFlags, const UCHAR previous[8], const UCHAR current[8], uint8_t cdb[16]) {
  const bool in = ataFlags & ATA_FLAGS_DATA_IN;
  const bool out = ataFlags & ATA_FLAGS_DATA_OUT;
  const bool extend = ataFlags & ATA_FLAGS_48BIT_COMMAND;
  // A DMA command keeps the DMA protocol even without data: QEMU's disk aborts a DMA
  // command sent as non-data.
  uint8_t protocol = 3;  // non-data
  if (ataFlags & ATA_FLAGS_USE_DMA)
    protocol = 6;
  else if (in)
    protocol = 4;
  else if (out)
    protocol = 5;
  std::memset(cdb, 0, 16);
  cdb[0] = 0x85;
  cdb[1] = static_cast<uint8_t>(protocol << 1 | (extend ? 1 : 0));
  // For data: the direction, and the length in 512-byte blocks in the count register. A
  // command without data asks for its registers back (CK_COND); libata aborts a data
  // command that asks for them.
  cdb[2] = in ? 0x0E : out ? 0x06 : 0x20;
  if (extend) {
    cdb[3] = previous[0];
    cdb[5] = previous[1];
    cdb[7] = previous[2];
    cdb[9] = previous[3];
    cdb[11] = previous[4];
  }
  cdb[4] = current[0];
  cdb[6] = current[1];
  cdb[8] = current[2];
  cdb[10] = current[3];
  cdb[12] = current[4];
  cdb[13] = current[5];
  cdb[14] = current[6];
}

bool RegistersFromSense(const uint8_t* sense, size_t length, UCHAR previous[8], UCHAR current[8]) {
  if (length < 8) return false;
  const uint8_t code = sense[0] & 0x7F;
  std::memset(previous, 0, 8);
  std::memset(current, 0, 8);
  if (code == 0x72 || code == 0x73) {
    const size_t end = std::min<size_t>(length, 8u + sense[7]);
    for (size_t at = 8; at + 2 <= end; at += 2u + sense[at + 1]) {
      const uint8_t* d = sense + at;
      if (d[0] != kAtaStatusReturnDescriptor) continue;
      if (d[1] < 12 || at + 14 > end) return false;
      const UCHAR c[8] = {d[3], d[5], d[7], d[9], d[11], d[12], d[13], 0};
      std::memcpy(current, c, 8);
      if (d[2] & 0x01) {
        const UCHAR p[8] = {0, d[4], d[6], d[8], d[10], 0, 0, 0};
        std::memcpy(previous, p, 8);
      }
      return true;
    }
    return false;
  }
  if (code != 0x70 && code != 0x71) return false;
  if (sense[0] & 0x80) {
    // SAT: INFORMATION holds error, status, device and count; COMMAND-SPECIFIC INFORMATION
    // the extend flags and the low LBA bytes. The high-order bytes are not carried.
    if (length < 12) return false;
    const UCHAR c[8] = {sense[3], sense[6], sense[9], sense[10], sense[11], sense[5], sense[4], 0};
    std::memcpy(current, c, 8);
    return true;
  }
  // libata before Linux 6.10: error, status, device and count from byte 8, the LBA bytes
  // from byte 17 (past the additional length it reports, which stays 10).
  if (length < 12) return false;
  const UCHAR c[8] = {sense[8],
                      sense[11],
                      length > 17 ? sense[17] : UCHAR{0},
                      length > 18 ? sense[18] : UCHAR{0},
                      length > 19 ? sense[19] : UCHAR{0},
                      sense[10],
                      sense[9],
                      0};
  std::memcpy(current, c, 8);
  return true;
}

IoctlOutcome AtaPassThrough(DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                            DWORD outSize, const SgIoCall& sgIo) {
  if (code == IOCTL_ATA_PASS_THROUGH_DIRECT) {
    ATA_PASS_THROUGH_DIRECT request;
    if (!inBuffer || !outBuffer || inSize < sizeof request || outSize < sizeof request)
      return Failed(ERROR_INVALID_PARAMETER);
    std::memcpy(&request, inBuffer, sizeof request);
    if (request.Length != sizeof request) return Failed(ERROR_INVALID_PARAMETER);
    IoctlOutcome outcome = SendAta(request, static_cast<uint8_t*>(request.DataBuffer), sgIo);
    if (!outcome.ok) return outcome;
    std::memcpy(outBuffer, &request, sizeof request);
    outcome.returned = sizeof request;
    return outcome;
  }

  // METHOD_BUFFERED: the request works in one system buffer that holds the input and
  // receives the output, as Windows' I/O manager gives it to the driver.
  std::vector<uint8_t> system = SystemBuffer(inBuffer, inSize, outBuffer, outSize);
  ATA_PASS_THROUGH_EX request;
  if (system.size() < sizeof request) return Failed(ERROR_INVALID_PARAMETER);
  std::memcpy(&request, system.data(), sizeof request);
  if (request.Length != sizeof request) return Failed(ERROR_INVALID_PARAMETER);
  const bool in = request.AtaFlags & ATA_FLAGS_DATA_IN;
  const bool out = request.AtaFlags & ATA_FLAGS_DATA_OUT;
  const uint64_t offset = request.DataBufferOffset;
  const uint64_t length = (in || out) ? request.DataTransferLength : 0;
  if (length > 0 && (offset < sizeof request || !Inside(offset, length, system.size()) ||
                     (in && !Inside(offset, length, outSize))))
    return Failed(ERROR_INVALID_PARAMETER);
  IoctlOutcome outcome = SendAta(request, length > 0 ? system.data() + offset : nullptr, sgIo);
  if (!outcome.ok) return outcome;
  std::memcpy(system.data(), &request, sizeof request);
  const DWORD returned = in ? static_cast<DWORD>(offset + request.DataTransferLength)
                            : static_cast<DWORD>(sizeof request);
  return Returned(outcome, system, returned, outBuffer, outSize);
}

IoctlOutcome ScsiPassThrough(DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                             DWORD outSize, const SgIoCall& sgIo) {
  if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT) {
    SCSI_PASS_THROUGH_DIRECT request;
    if (!inBuffer || !outBuffer || inSize < sizeof request || outSize < sizeof request)
      return Failed(ERROR_INVALID_PARAMETER);
    std::memcpy(&request, inBuffer, sizeof request);
    if (!ScsiRequestValid(request, outSize) ||
        (request.DataTransferLength > 0 && !request.DataBuffer))
      return Failed(ERROR_INVALID_PARAMETER);
    uint8_t* senseArea = request.SenseInfoLength
                             ? static_cast<uint8_t*>(outBuffer) + request.SenseInfoOffset
                             : nullptr;
    IoctlOutcome outcome =
        SendScsi(request, static_cast<uint8_t*>(request.DataBuffer), senseArea, sgIo);
    if (!outcome.ok) return outcome;
    std::memcpy(outBuffer, &request, sizeof request);
    outcome.returned =
        std::max<DWORD>(sizeof request, request.SenseInfoOffset + request.SenseInfoLength);
    return outcome;
  }

  std::vector<uint8_t> system = SystemBuffer(inBuffer, inSize, outBuffer, outSize);
  SCSI_PASS_THROUGH request;
  if (system.size() < sizeof request) return Failed(ERROR_INVALID_PARAMETER);
  std::memcpy(&request, system.data(), sizeof request);
  const DWORD size = static_cast<DWORD>(system.size());
  if (!ScsiRequestValid(request, size)) return Failed(ERROR_INVALID_PARAMETER);
  const uint64_t offset = request.DataBufferOffset;
  const uint64_t length = request.DataTransferLength;
  const bool in = request.DataIn == SCSI_IOCTL_DATA_IN;
  if (length > 0 && (offset < sizeof request || !Inside(offset, length, size) ||
                     (in && !Inside(offset, length, outSize))))
    return Failed(ERROR_INVALID_PARAMETER);
  uint8_t* senseArea = request.SenseInfoLength ? system.data() + request.SenseInfoOffset : nullptr;
  IoctlOutcome outcome =
      SendScsi(request, length > 0 ? system.data() + offset : nullptr, senseArea, sgIo);
  if (!outcome.ok) return outcome;
  std::memcpy(system.data(), &request, sizeof request);
  const DWORD senseEnd = request.SenseInfoOffset + request.SenseInfoLength;
  const DWORD returned = in ? static_cast<DWORD>(offset + request.DataTransferLength)
                            : std::max<DWORD>(sizeof request, senseEnd);
  return Returned(outcome, system, returned, outBuffer, outSize);
}

}  // namespace linuxio
