// NVMe identify pages and the health log through the storage stack's protocol-specific
// query (IOCTL_STORAGE_QUERY_PROPERTY, Windows 10 and later). The request sits where the
// query's AdditionalParameters begin; the answer is a protocol data descriptor whose
// request copy tells where the data lies and how long it is.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "disklib/device/DiskDevice.h"
#include "platform/os.h"

namespace {

constexpr uint32_t kIdentifyNamespace = 0;   // CNS 00h
constexpr uint32_t kIdentifyController = 1;  // CNS 01h

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

ResultCode DiskDevice::NvmeQuery(HANDLE handle, CommandLog& log, const NvmeRequest& request,
                                 uint32_t length) {
  constexpr size_t kRequestAt = offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters);
  constexpr size_t kDataAt = sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA);
  std::vector<uint8_t> buffer(kRequestAt + kDataAt + length, 0);
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = request.adapter ? StorageAdapterProtocolSpecificProperty
                                     : StorageDeviceProtocolSpecificProperty;
  query.QueryType = PropertyStandardQuery;
  std::memcpy(buffer.data(), &query, kRequestAt);
  STORAGE_PROTOCOL_SPECIFIC_DATA data{};
  data.ProtocolType = ProtocolTypeNvme;
  data.DataType = request.dataType;
  data.ProtocolDataRequestValue = request.value;
  data.ProtocolDataRequestSubValue = request.subValue;
  data.ProtocolDataOffset = kDataAt;
  data.ProtocolDataLength = length;
  std::memcpy(buffer.data() + kRequestAt, &data, sizeof data);

  AddLog(log, std::string(" In : NVMe ") + request.name + ", value=0x" + Hex(request.value) +
                  ", length=" + std::to_string(length),
         LogColour::White);
  DWORD returned = 0;
  const BOOL ok = os::DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &returned, nullptr);
  if (!ok) {
    const DWORD error = LogControlFailure(log);
    // A controller that does not keep a log page fails the request as an invalid one.
    const ResultCode code = request.dataType == NVMeDataTypeLogPage && error == ERROR_INVALID_FUNCTION
                                ? Result::NvmeLogNotSupported
                                : Result::NvmeQueryFailed;
    AddResultLog(log, code);
    return code;
  }
  // The answer: Version and Size, then the request as the driver completed it.
  STORAGE_PROTOCOL_DATA_DESCRIPTOR answer{};
  const size_t whole = kRequestAt + kDataAt;
  if (returned >= whole) std::memcpy(&answer, buffer.data(), sizeof answer);
  // The descriptor's Version is its own size, and its Size covers at least the descriptor:
  // an answer laid out otherwise is not one whose offsets can be trusted.
  if (returned >= whole && (answer.Version != sizeof answer || answer.Size < sizeof answer)) {
    AddLog(log, "Out: descriptor version " + std::to_string(answer.Version) + ", size " +
                    std::to_string(answer.Size) + " (expected " + std::to_string(sizeof answer) +
                    ")",
           LogColour::Red);
    const ResultCode code = Result::NvmeReplyMalformed;
    AddLog(log, std::string(ResultText(code).message) + " - Error Code = " + ResultText(code).code,
           LogColour::Red);
    return code;
  }
  const STORAGE_PROTOCOL_SPECIFIC_DATA& done = answer.ProtocolSpecificData;
  // In 64 bits: an offset near 2^32 must not wrap round into the buffer on 32-bit builds.
  const uint64_t dataStart = uint64_t{kRequestAt} + done.ProtocolDataOffset;
  if (returned < whole || done.ProtocolDataOffset < kDataAt ||
      done.ProtocolDataLength < length || dataStart + length > returned) {
    AddLog(log, "Out: " + std::to_string(returned) + " bytes returned, data length " +
                    std::to_string(done.ProtocolDataLength) + " of " + std::to_string(length),
           LogColour::Red);
    const ResultCode code = Result::NvmeReplyTooShort;
    AddResultLog(log, code);
    return code;
  }
  const auto pageStart = buffer.begin() + static_cast<std::ptrdiff_t>(dataStart);
  nvmePage_.assign(pageStart, pageStart + length);
  AddLog(log, "Out: " + std::to_string(length) + " bytes", LogColour::White);
  return Result::Pass;
}

ResultCode DiskDevice::NvmeIdentifyController(const std::string& path, CommandLog& log,
                                              _NVME_CONTROLLER& controller) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-NvmeIdentify(CreateFile) Exception Error : ",
                  "DiskDevice-NvmeIdentify Exception Error : ", [&](HANDLE handle) {
                    const NvmeRequest request{"identify controller", true, NVMeDataTypeIdentify,
                                              kIdentifyController, 0};
                    ResultCode result = NvmeQuery(handle, log, request, kNvmeIdentifyBytes);
                    if (result == Result::Pass &&
                        !DecodeNvmeController(nvmePage_.data(), nvmePage_.size(), controller))
                      result = Result::NvmeReplyTooShort;
                    return result;
                  });
}

uint32_t DiskDevice::NvmeNamespaceOf(HANDLE handle, CommandLog& log) {
  // The NVMe driver presents each namespace as a logical unit of its adapter, namespace N
  // as LUN N - 1.
  SCSI_ADDRESS address{};
  address.Length = sizeof address;
  DWORD returned = 0;
  if (os::DeviceIoControl(handle, IOCTL_SCSI_GET_ADDRESS, &address, sizeof address, &address,
                          sizeof address, &returned, nullptr) &&
      returned >= sizeof address)
    return static_cast<uint32_t>(address.Lun) + 1;
  AddLog(log, "SCSI address unknown (error " + std::to_string(os::GetLastError()) +
                  "): namespace 1 asked",
         LogColour::Yellow);
  return 1;
}

ResultCode DiskDevice::NvmeIdentifyNamespace(const std::string& path, CommandLog& log,
                                             _NVME_NAMESPACE& space) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-NvmeNamespace(CreateFile) Exception Error : ",
                  "DiskDevice-NvmeNamespace Exception Error : ", [&](HANDLE handle) {
                    const uint32_t namespaceId = NvmeNamespaceOf(handle, log);
                    const NvmeRequest request{"identify namespace", false, NVMeDataTypeIdentify,
                                              kIdentifyNamespace, namespaceId};
                    ResultCode result = NvmeQuery(handle, log, request, kNvmeIdentifyBytes);
                    if (result == Result::Pass &&
                        !DecodeNvmeNamespace(nvmePage_.data(), nvmePage_.size(), space))
                      result = Result::NvmeReplyTooShort;
                    if (result == Result::Pass) space.namespaceId = namespaceId;
                    return result;
                  });
}

ResultCode DiskDevice::NvmeHealthLog(const std::string& path, CommandLog& log,
                                     _NVME_HEALTH& health) {
  return OnDevice(path, log, 3, Result::OpenDeviceFailed,
                  "DiskDevice-NvmeHealth(CreateFile) Exception Error : ",
                  "DiskDevice-NvmeHealth Exception Error : ", [&](HANDLE handle) {
                    // The controller-wide log: the adapter property, all namespaces.
                    const NvmeRequest request{"health log", true, NVMeDataTypeLogPage,
                                              kNvmeHealthLogId, 0};
                    ResultCode result = NvmeQuery(handle, log, request, kNvmeHealthLogBytes);
                    if (result == Result::Pass &&
                        !DecodeNvmeHealth(nvmePage_.data(), nvmePage_.size(), health))
                      result = Result::NvmeReplyTooShort;
                    return result;
                  });
}
