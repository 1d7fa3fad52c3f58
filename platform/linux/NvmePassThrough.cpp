#include "platform/linux/NvmePassThrough.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/linux/WindowsErrors.h"

namespace linuxio {

namespace {

constexpr size_t kRequestAt = offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters);
constexpr size_t kDataAt = sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA);

constexpr uint8_t kGetLogPageOpcode = 0x02;
constexpr uint8_t kIdentifyOpcode = 0x06;
constexpr uint32_t kIdentifyBytes = 4096;  // every Identify data structure
constexpr uint32_t kAllNamespaces = 0xFFFFFFFFu;

// The admin command for the request, and the bytes it transfers: a whole Identify page, or
// the log's requested length in whole double words. False for what is not carried here.
bool AdminCommandFor(bool adapter, uint32_t deviceNamespace,
                     const STORAGE_PROTOCOL_SPECIFIC_DATA& request, nvme_admin_cmd& command,
                     uint32_t& transferBytes) {
  command = nvme_admin_cmd{};
  if (request.DataType == NVMeDataTypeIdentify) {
    command.opcode = kIdentifyOpcode;
    command.nsid = request.ProtocolDataRequestSubValue;
    command.cdw10 = request.ProtocolDataRequestValue;  // CNS
    transferBytes = kIdentifyBytes;
    return true;
  }
  if (request.DataType == NVMeDataTypeLogPage) {
    const uint32_t dwords = (request.ProtocolDataLength + 3) / 4;
    const uint32_t dwordsLess1 = dwords - 1;  // the count is zero-based
    command.opcode = kGetLogPageOpcode;
    command.nsid = adapter ? kAllNamespaces : deviceNamespace;
    command.cdw10 = (request.ProtocolDataRequestValue & 0xFF) | (dwordsLess1 & 0xFFFF) << 16;
    command.cdw11 = dwordsLess1 >> 16;
    command.cdw12 = request.ProtocolDataRequestSubValue;   // offset, low half
    command.cdw13 = request.ProtocolDataRequestSubValue2;  // offset, high half
    transferBytes = dwords * 4;
    return true;
  }
  return false;
}

}  // namespace

bool IsProtocolSpecificQuery(const void* in, DWORD inSize) {
  STORAGE_PROPERTY_QUERY query{};
  if (!in || inSize < kRequestAt) return false;
  std::memcpy(&query, in, kRequestAt);
  return query.PropertyId == StorageAdapterProtocolSpecificProperty ||
         query.PropertyId == StorageDeviceProtocolSpecificProperty;
}

IoctlOutcome NvmeProtocolQuery(bool nvmeDisk, uint32_t deviceNamespace, const void* in,
                               DWORD inSize, void* out, DWORD outSize, const NvmeAdminCall& admin) {
  if (!in || inSize < kRequestAt + kDataAt) return Failed(ERROR_INVALID_PARAMETER);
  // In and out are often one buffer: the request is read whole before the answer is written.
  STORAGE_PROPERTY_QUERY query{};
  std::memcpy(&query, in, kRequestAt);
  STORAGE_PROTOCOL_SPECIFIC_DATA request{};
  std::memcpy(&request, static_cast<const uint8_t*>(in) + kRequestAt, sizeof request);
  if (query.QueryType != PropertyStandardQuery || request.ProtocolDataOffset < kDataAt ||
      request.ProtocolDataLength == 0)
    return Failed(ERROR_INVALID_PARAMETER);
  if (!nvmeDisk || request.ProtocolType != ProtocolTypeNvme) return Failed(ERROR_NOT_SUPPORTED);
  const uint64_t needed =
      uint64_t{kRequestAt} + request.ProtocolDataOffset + request.ProtocolDataLength;
  if (!out || outSize < needed) return Failed(ERROR_INSUFFICIENT_BUFFER);

  const bool adapter = query.PropertyId == StorageAdapterProtocolSpecificProperty;
  nvme_admin_cmd command;
  uint32_t transferBytes = 0;
  if (!AdminCommandFor(adapter, deviceNamespace, request, command, transferBytes))
    return Failed(ERROR_NOT_SUPPORTED);
  std::vector<uint8_t> data(transferBytes, 0);
  command.addr = reinterpret_cast<uintptr_t>(data.data());
  command.data_len = transferBytes;
  const int status = admin(command);
  if (status < 0) return Failed(WindowsError(-status));
  // The controller refused the command (an unknown log page, a field it does not take):
  // Windows' driver completes such a request as an invalid one.
  if (status > 0) return Failed(ERROR_INVALID_FUNCTION);

  const uint32_t length = std::min(request.ProtocolDataLength, transferBytes);
  auto* answer = static_cast<uint8_t*>(out);
  std::memset(answer, 0, static_cast<size_t>(needed));
  STORAGE_PROTOCOL_DATA_DESCRIPTOR descriptor{};
  descriptor.Version = descriptor.Size = sizeof descriptor;
  descriptor.ProtocolSpecificData = request;
  descriptor.ProtocolSpecificData.ProtocolDataLength = length;
  descriptor.ProtocolSpecificData.FixedProtocolReturnData = command.result;  // completion DW0
  std::memcpy(answer, &descriptor, sizeof descriptor);
  std::memcpy(answer + kRequestAt + request.ProtocolDataOffset, data.data(), length);
  IoctlOutcome outcome;
  outcome.ok = true;
  outcome.returned = static_cast<DWORD>(kRequestAt + request.ProtocolDataOffset + length);
  return outcome;
}

IoctlOutcome NvmeProtocolCommand(bool nvmeDisk, const void* in, DWORD inSize, void* out,
                                 DWORD outSize, const NvmeAdminCall& admin) {
  namespace pc = protocol_command;
  constexpr size_t kCommandAt = offsetof(STORAGE_PROTOCOL_COMMAND, Command);
  constexpr size_t kWhole = kCommandAt + pc::kNvmeCommandLength;
  if (!in || inSize < kWhole || !out || outSize < kWhole) return Failed(ERROR_INVALID_PARAMETER);
  STORAGE_PROTOCOL_COMMAND header{};
  std::memcpy(&header, in, kCommandAt);
  uint8_t entry[pc::kNvmeCommandLength];
  std::memcpy(entry, static_cast<const uint8_t*>(in) + kCommandAt, sizeof entry);
  if (header.Version != pc::kStructureVersion || header.Length != sizeof(STORAGE_PROTOCOL_COMMAND) ||
      header.CommandLength != pc::kNvmeCommandLength)
    return Failed(ERROR_INVALID_PARAMETER);
  if (!nvmeDisk || header.ProtocolType != ProtocolTypeNvme ||
      header.CommandSpecific != pc::kNvmeAdminCommand || header.DataToDeviceTransferLength != 0 ||
      header.DataFromDeviceTransferLength != 0)
    return Failed(ERROR_NOT_SUPPORTED);

  const auto dword = [&](size_t at) {
    return static_cast<uint32_t>(entry[at] | entry[at + 1] << 8 | entry[at + 2] << 16 |
                                 static_cast<uint32_t>(entry[at + 3]) << 24);
  };
  nvme_admin_cmd command{};
  command.opcode = entry[0];
  command.nsid = dword(4);
  command.cdw10 = dword(40);
  command.cdw11 = dword(44);
  command.cdw12 = dword(48);
  command.cdw13 = dword(52);
  command.cdw14 = dword(56);
  command.cdw15 = dword(60);
  command.timeout_ms = header.TimeOutValue * 1000;
  const int status = admin(command);
  if (status < 0) return Failed(WindowsError(-status));
  header.ReturnStatus = status == 0 ? pc::kStatusSuccess : pc::kStatusError;
  header.ErrorCode = static_cast<DWORD>(status);
  header.FixedProtocolReturnData = command.result;
  std::memcpy(out, &header, kCommandAt);
  std::memcpy(static_cast<uint8_t*>(out) + kCommandAt, entry, sizeof entry);
  IoctlOutcome outcome;
  outcome.ok = true;
  outcome.returned = static_cast<DWORD>(kWhole);
  return outcome;
}

}  // namespace linuxio
