// The protocol-specific storage query of a simulated disk, as Windows 10 and later answer
// it for an NVMe disk: identify pages and log pages. Earlier Windows know no such property.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

namespace {

constexpr int kIdentifyOpcode = 0x06;
constexpr int kGetLogPageOpcode = 0x02;
constexpr uint32_t kIdentifyNamespace = 0, kIdentifyController = 1;
constexpr uint32_t kHealthLog = 0x02;
constexpr uint32_t kSelfTestLog = 0x06;

}  // namespace

bool DiskDeviceModel::NvmeProtocolQuery(Machine& machine, IoctlCall& call) {
  constexpr size_t kRequestAt = offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters);
  constexpr size_t kDataAt = sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA);
  if (machine.system.version.major < 10) {
    call.error = ERROR_NOT_SUPPORTED;
    return false;
  }
  if (!call.in || call.inSize < kRequestAt + kDataAt) {
    call.error = ERROR_INVALID_PARAMETER;
    return false;
  }
  STORAGE_PROPERTY_QUERY query{};
  std::memcpy(&query, call.in, kRequestAt);
  STORAGE_PROTOCOL_SPECIFIC_DATA request{};
  std::memcpy(&request, static_cast<const uint8_t*>(call.in) + kRequestAt, sizeof request);
  if (query.QueryType != PropertyStandardQuery || request.ProtocolDataOffset < kDataAt ||
      request.ProtocolDataLength == 0) {
    call.error = ERROR_INVALID_PARAMETER;
    return false;
  }
  // A disk that is no NVMe namespace, or another protocol: no such data.
  if (!nvme.present || request.ProtocolType != ProtocolTypeNvme) {
    call.error = ERROR_NOT_SUPPORTED;
    return false;
  }
  const size_t needed = kRequestAt + request.ProtocolDataOffset + request.ProtocolDataLength;
  if (!call.out || call.outSize < needed) {
    call.error = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }

  const bool adapter = query.PropertyId == StorageAdapterProtocolSpecificProperty;
  std::vector<uint8_t> page;
  int opcode = -1;
  if (request.DataType == NVMeDataTypeIdentify) {
    opcode = kIdentifyOpcode;
    if (request.ProtocolDataRequestValue == kIdentifyController && adapter)
      page = nvme.IdentifyControllerPage();
    else if (request.ProtocolDataRequestValue == kIdentifyNamespace && !adapter &&
             request.ProtocolDataRequestSubValue == nvme.namespaceId)
      page = nvme.IdentifyNamespacePage();
  } else if (request.DataType == NVMeDataTypeLogPage) {
    opcode = kGetLogPageOpcode;
    if (request.ProtocolDataRequestValue == kHealthLog && nvme.healthLog)
      page = nvme.HealthLogPage();
    else if (request.ProtocolDataRequestValue == kSelfTestLog && nvme.selfTest.supported)
      page = nvme.SelfTestLogPage(machine.clock.Seconds());
  }
  const FaultRule* fault = faults.Take(FaultSite::Command, opcode, call.code);
  if (fault && fault->kind == FaultKind::Throw) {
    machine.Log(id, "command fault: the driver raises an exception");
    throw std::runtime_error("simulated command fault");
  }
  if (fault && fault->kind == FaultKind::Unplug) {
    machine.Log(id, "unplugged");
    unplugged = true;
    call.error = ERROR_DEVICE_NOT_CONNECTED;
    return false;
  }
  if (fault && fault->kind == FaultKind::Fail) {
    machine.Log(id, "command fault: control call fails");
    call.error = fault->error;
    return false;
  }
  // The controller refuses what it does not know (or a rejected command) with an error
  // status, which the driver completes as an invalid request.
  if (page.empty() || (fault && (fault->kind == FaultKind::Reject || fault->kind == FaultKind::Error))) {
    machine.Log(id, "NVMe request refused: type " + std::to_string(request.DataType) +
                        ", value " + std::to_string(request.ProtocolDataRequestValue));
    call.error = ERROR_INVALID_FUNCTION;
    return false;
  }
  uint32_t length = std::min<uint32_t>(request.ProtocolDataLength, static_cast<uint32_t>(page.size()));
  if (fault) {
    switch (fault->kind) {
      case FaultKind::Short:
        length /= 2;
        break;
      case FaultKind::Zeros:
        std::fill(page.begin(), page.end(), 0);
        break;
      case FaultKind::Garbage:
        for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 151 + 7);
        break;
      case FaultKind::Replace:
        std::fill(page.begin(), page.end(), 0);
        std::copy_n(fault->data.begin(), std::min(fault->data.size(), page.size()), page.begin());
        break;
      default:
        break;
    }
    machine.Log(id, "command fault applied");
  }

  // The answer: the descriptor's Version and Size, the request as completed, the data.
  auto* out = static_cast<uint8_t*>(call.out);
  std::memset(out, 0, needed);
  STORAGE_PROTOCOL_DATA_DESCRIPTOR answer{};
  answer.Version = answer.Size = sizeof answer;
  if (fault && fault->kind == FaultKind::BadHeader) answer.Version = answer.Size = 1;
  answer.ProtocolSpecificData = request;
  answer.ProtocolSpecificData.ProtocolDataLength = length;
  std::memcpy(out, &answer, sizeof answer);
  std::memcpy(out + kRequestAt + request.ProtocolDataOffset, page.data(), length);
  call.returned = static_cast<uint32_t>(kRequestAt + request.ProtocolDataOffset + length);
  return true;
}

}  // namespace sim
