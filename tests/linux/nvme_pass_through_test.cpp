// The NVMe protocol-specific query over a replaced admin pass-through: which admin command
// the kernel is asked for, and how its data, status and failures come back in the reply
// Windows gives (the protocol data descriptor, then the data at the request's offset).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/linux/NvmePassThrough.h"

namespace {

constexpr size_t kRequestAt = offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters);
constexpr size_t kDataAt = sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA);

// A query as a Windows program lays it out: the property query's first two fields, the
// protocol request, room for the data. One buffer carries the request in and the reply out.
std::vector<uint8_t> Query(STORAGE_PROPERTY_ID property, DWORD dataType, DWORD value,
                           DWORD subValue, DWORD length) {
  std::vector<uint8_t> buffer(kRequestAt + kDataAt + length, 0xEE);
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = property;
  query.QueryType = PropertyStandardQuery;
  std::memcpy(buffer.data(), &query, kRequestAt);
  STORAGE_PROTOCOL_SPECIFIC_DATA request{};
  request.ProtocolType = ProtocolTypeNvme;
  request.DataType = dataType;
  request.ProtocolDataRequestValue = value;
  request.ProtocolDataRequestSubValue = subValue;
  request.ProtocolDataOffset = kDataAt;
  request.ProtocolDataLength = length;
  std::memcpy(buffer.data() + kRequestAt, &request, sizeof request);
  return buffer;
}

// Records the admin command and answers with a page of ascending bytes, or as told.
struct FakeController {
  int answer = 0;  // 0, a status, or -errno
  uint32_t result = 0;
  int calls = 0;
  nvme_admin_cmd command{};

  linuxio::NvmeAdminCall Call() {
    return [this](nvme_admin_cmd& sent) {
      ++calls;
      command = sent;
      auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(sent.addr));
      for (uint32_t i = 0; i < sent.data_len; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
      sent.result = result;
      return answer;
    };
  }
};

linuxio::IoctlOutcome Send(std::vector<uint8_t>& buffer, FakeController& controller,
                           bool nvmeDisk = true) {
  return linuxio::NvmeProtocolQuery(nvmeDisk, 3, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    buffer.data(), static_cast<DWORD>(buffer.size()),
                                    controller.Call());
}

TEST(NvmeProtocolQuery, EachRequestBecomesItsAdminCommand) {
  struct Case {
    const char* name;
    STORAGE_PROPERTY_ID property;
    DWORD dataType, value, subValue, length;
    uint8_t opcode;
    uint32_t nsid, cdw10, cdw11, dataLength;
  };
  const Case cases[] = {
      {"identify controller", StorageAdapterProtocolSpecificProperty, NVMeDataTypeIdentify, 1, 0,
       4096, 0x06, 0, 1, 0, 4096},
      {"identify namespace 1", StorageDeviceProtocolSpecificProperty, NVMeDataTypeIdentify, 0, 1,
       4096, 0x06, 1, 0, 0, 4096},
      // The count of double words is zero-based: 512 bytes are 127 in bits 31:16.
      {"health log of all namespaces", StorageAdapterProtocolSpecificProperty, NVMeDataTypeLogPage,
       0x02, 0, 512, 0x02, 0xFFFFFFFF, 0x007F0002, 0, 512},
      {"health log of the disk's namespace", StorageDeviceProtocolSpecificProperty,
       NVMeDataTypeLogPage, 0x02, 0, 512, 0x02, 3, 0x007F0002, 0, 512},
      // Past 64 Ki double words the count's upper half goes to CDW11; a length that is no
      // whole number of double words is rounded up for the transfer.
      {"a long log page", StorageAdapterProtocolSpecificProperty, NVMeDataTypeLogPage, 0x0D, 0,
       0x40002, 0x02, 0xFFFFFFFF, 0x0000000D, 1, 0x40004},
  };
  for (const auto& c : cases) {
    FakeController controller;
    std::vector<uint8_t> buffer = Query(c.property, c.dataType, c.value, c.subValue, c.length);
    ASSERT_TRUE(Send(buffer, controller).ok) << c.name;
    EXPECT_EQ(controller.calls, 1) << c.name;
    EXPECT_EQ(controller.command.opcode, c.opcode) << c.name;
    EXPECT_EQ(controller.command.nsid, c.nsid) << c.name;
    EXPECT_EQ(controller.command.cdw10, c.cdw10) << c.name;
    EXPECT_EQ(controller.command.cdw11, c.cdw11) << c.name;
    EXPECT_EQ(controller.command.data_len, c.dataLength) << c.name;
  }
}

TEST(NvmeProtocolQuery, TheReplyIsTheDescriptorThenTheDataAtTheRequestsOffset) {
  struct Case {
    const char* name;
    DWORD dataType, value, length;
    DWORD replyLength;  // what the descriptor says arrived
  };
  const Case cases[] = {
      {"health log", NVMeDataTypeLogPage, 0x02, 512, 512},
      {"part of an identify page", NVMeDataTypeIdentify, 1, 100, 100},
      // An identify page has 4096 bytes: a longer request gets those, and says so.
      {"more than an identify page", NVMeDataTypeIdentify, 1, 5000, 4096},
  };
  for (const auto& c : cases) {
    FakeController controller;
    controller.result = 0x1234;
    std::vector<uint8_t> buffer =
        Query(StorageAdapterProtocolSpecificProperty, c.dataType, c.value, 0, c.length);
    const linuxio::IoctlOutcome outcome = Send(buffer, controller);
    ASSERT_TRUE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.returned, kRequestAt + kDataAt + c.replyLength) << c.name;
    STORAGE_PROTOCOL_DATA_DESCRIPTOR reply;
    std::memcpy(&reply, buffer.data(), sizeof reply);
    EXPECT_EQ(reply.Version, sizeof reply) << c.name;
    EXPECT_EQ(reply.Size, sizeof reply) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.ProtocolType, ProtocolTypeNvme) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.DataType, c.dataType) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.ProtocolDataRequestValue, c.value) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.ProtocolDataOffset, kDataAt) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.ProtocolDataLength, c.replyLength) << c.name;
    EXPECT_EQ(reply.ProtocolSpecificData.FixedProtocolReturnData, 0x1234u) << c.name;
    for (DWORD i = 0; i < c.replyLength; ++i)
      ASSERT_EQ(buffer[kRequestAt + kDataAt + i], static_cast<uint8_t>(i * 7 + 1))
          << c.name << ", byte " << i;
  }
}

TEST(NvmeProtocolQuery, FailuresAreTheErrorsWindowsGives) {
  struct Case {
    const char* name;
    bool nvmeDisk;
    int answer;
    DWORD protocol;
    size_t outCut;  // bytes the output buffer lacks
    DWORD error;
    int calls;
  };
  const Case cases[] = {
      // The controller's error status (an unknown log page): an invalid request.
      {"refused by the controller", true, 0x4109, ProtocolTypeNvme, 0, ERROR_INVALID_FUNCTION, 1},
      {"no right to the pass-through", true, -EACCES, ProtocolTypeNvme, 0, ERROR_ACCESS_DENIED, 1},
      {"controller gone", true, -ENODEV, ProtocolTypeNvme, 0, ERROR_DEVICE_NOT_CONNECTED, 1},
      {"a disk on another bus", false, 0, ProtocolTypeNvme, 0, ERROR_NOT_SUPPORTED, 0},
      {"another protocol", true, 0, ProtocolTypeAta, 0, ERROR_NOT_SUPPORTED, 0},
      {"no room for the data", true, 0, ProtocolTypeNvme, 1, ERROR_INSUFFICIENT_BUFFER, 0},
  };
  for (const auto& c : cases) {
    FakeController controller;
    controller.answer = c.answer;
    std::vector<uint8_t> buffer =
        Query(StorageAdapterProtocolSpecificProperty, NVMeDataTypeLogPage, 0x02, 0, 512);
    reinterpret_cast<STORAGE_PROTOCOL_SPECIFIC_DATA*>(buffer.data() + kRequestAt)->ProtocolType =
        static_cast<STORAGE_PROTOCOL_TYPE>(c.protocol);
    const linuxio::IoctlOutcome outcome = linuxio::NvmeProtocolQuery(
        c.nvmeDisk, 1, buffer.data(), static_cast<DWORD>(buffer.size()), buffer.data(),
        static_cast<DWORD>(buffer.size() - c.outCut), controller.Call());
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.error, c.error) << c.name;
    EXPECT_EQ(controller.calls, c.calls) << c.name;
  }

  // A request cut short, or one that asks for no data, is an invalid parameter.
  FakeController controller;
  std::vector<uint8_t> buffer =
      Query(StorageAdapterProtocolSpecificProperty, NVMeDataTypeIdentify, 1, 0, 0);
  EXPECT_EQ(Send(buffer, controller).error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(
      linuxio::NvmeProtocolQuery(true, 1, buffer.data(), kRequestAt + kDataAt - 1, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), controller.Call())
          .error,
      static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(controller.calls, 0);
}

TEST(NvmeProtocolQuery, OnlyTheProtocolSpecificPropertiesAreTakenForIt) {
  for (const auto& c : {std::make_pair(StorageAdapterProtocolSpecificProperty, true),
                        std::make_pair(StorageDeviceProtocolSpecificProperty, true),
                        std::make_pair(StorageDeviceProperty, false),
                        std::make_pair(StorageDeviceTrimProperty, false)}) {
    const std::vector<uint8_t> buffer = Query(c.first, NVMeDataTypeIdentify, 1, 0, 4096);
    EXPECT_EQ(linuxio::IsProtocolSpecificQuery(buffer.data(), static_cast<DWORD>(buffer.size())),
              c.second)
        << c.first;
  }
  EXPECT_FALSE(linuxio::IsProtocolSpecificQuery(nullptr, 0));
}

}  // namespace

namespace {

constexpr size_t kCommandAt = offsetof(STORAGE_PROTOCOL_COMMAND, Command);

// A protocol command as the library lays it out: the header, then the 64-byte submission
// queue entry (Device Self-test, every namespace, the given code).
std::vector<uint8_t> SelfTestCommand(uint8_t code, DWORD dataFromDevice = 0) {
  std::vector<uint8_t> buffer(kCommandAt + 64, 0);
  STORAGE_PROTOCOL_COMMAND header{};
  header.Version = protocol_command::kStructureVersion;
  header.Length = sizeof(STORAGE_PROTOCOL_COMMAND);
  header.ProtocolType = ProtocolTypeNvme;
  header.Flags = protocol_command::kAdapterRequest;
  header.CommandLength = 64;
  header.TimeOutValue = 60;
  header.CommandSpecific = protocol_command::kNvmeAdminCommand;
  header.DataFromDeviceTransferLength = dataFromDevice;
  std::memcpy(buffer.data(), &header, kCommandAt);
  buffer[kCommandAt] = 0x14;
  std::memset(buffer.data() + kCommandAt + 4, 0xFF, 4);
  buffer[kCommandAt + 40] = code;
  return buffer;
}

TEST(NvmeProtocolCommand, DeviceSelfTestBecomesItsAdminCommand) {
  struct Case {
    const char* label;
    int answer;  // the kernel's: 0, a completion status, or -errno
    bool ok;
    DWORD error, returnStatus, errorCode;
  } cases[] = {
      {"completed", 0, true, 0, protocol_command::kStatusSuccess, 0},
      {"a test in progress (status 11Dh)", 0x11D, true, 0, protocol_command::kStatusError, 0x11D},
      {"the call fails", -EIO, false, ERROR_IO_DEVICE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> buffer = SelfTestCommand(0x2);
    nvme_admin_cmd seen{};
    const auto outcome = linuxio::NvmeProtocolCommand(
        true, buffer.data(), static_cast<DWORD>(buffer.size()), buffer.data(),
        static_cast<DWORD>(buffer.size()), [&](nvme_admin_cmd& command) {
          seen = command;
          command.result = 0xABCD;
          return c.answer;
        });
    EXPECT_EQ(seen.opcode, 0x14);
    EXPECT_EQ(seen.nsid, 0xFFFFFFFFu);
    EXPECT_EQ(seen.cdw10, 0x2u);
    EXPECT_EQ(seen.data_len, 0u);
    EXPECT_EQ(seen.timeout_ms, 60000u);
    ASSERT_EQ(outcome.ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(outcome.error, c.error);
      continue;
    }
    EXPECT_EQ(outcome.returned, kCommandAt + 64);
    STORAGE_PROTOCOL_COMMAND reply{};
    std::memcpy(&reply, buffer.data(), kCommandAt);
    EXPECT_EQ(reply.ReturnStatus, c.returnStatus);
    EXPECT_EQ(reply.ErrorCode, c.errorCode);
    EXPECT_EQ(reply.FixedProtocolReturnData, 0xABCDu);
  }
}

TEST(NvmeProtocolCommand, WhatIsNotCarriedNeverReachesTheKernel) {
  struct Case {
    const char* label;
    bool nvmeDisk;
    std::vector<uint8_t> buffer;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"an ATA disk", false, SelfTestCommand(1), kCommandAt + 64, ERROR_NOT_SUPPORTED},
      {"a command that reads data", true, SelfTestCommand(1, 512), kCommandAt + 64, ERROR_NOT_SUPPORTED},
      {"a buffer without the whole entry", true, SelfTestCommand(1), kCommandAt + 63,
       ERROR_INVALID_PARAMETER},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool called = false;
    const auto outcome = linuxio::NvmeProtocolCommand(c.nvmeDisk, c.buffer.data(), c.size,
                                                      c.buffer.data(), c.size, [&](nvme_admin_cmd&) {
                                                        called = true;
                                                        return 0;
                                                      });
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(called);
  }
}

}  // namespace
