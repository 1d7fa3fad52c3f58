#include "platform/sim/AtaDriveSmart.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/AtaDrive.h"

namespace sim {

namespace {

constexpr uint8_t kReadData = 0xD0;
constexpr uint8_t kReadThresholds = 0xD1;
constexpr uint8_t kEnableOperations = 0xD8;
constexpr uint8_t kDisableOperations = 0xD9;
constexpr uint8_t kExecuteOffLine = 0xD4;
constexpr uint8_t kReadLog = 0xD5;
constexpr size_t kEntries = 30;

}  // namespace

void SealSmartPage(std::array<uint8_t, 512>& page) {
  uint8_t sum = 0;
  for (int i = 0; i < 511; ++i) sum += page[i];
  page[511] = static_cast<uint8_t>(0x100 - sum);
}

std::array<uint8_t, 512> SmartDataPage(const SmartState& smart) {
  std::array<uint8_t, 512> page{};
  page[0] = 0x10;  // data structure revision
  for (size_t i = 0; i < smart.attributes.size() && i < kEntries; ++i) {
    const SmartAttribute& a = smart.attributes[i];
    uint8_t* entry = page.data() + 2 + 12 * i;
    entry[0] = a.id;
    entry[1] = a.flags & 0xFF;
    entry[2] = a.flags >> 8;
    entry[3] = a.current;
    entry[4] = a.worst;
    for (int b = 0; b < 6; ++b) entry[5 + b] = static_cast<uint8_t>(a.raw >> (8 * b));
    entry[11] = a.reserved;
  }
  SealSmartPage(page);
  return page;
}

std::array<uint8_t, 512> SmartThresholdPage(const SmartState& smart) {
  std::array<uint8_t, 512> page{};
  page[0] = 0x10;
  for (size_t i = 0; i < smart.attributes.size() && i < kEntries; ++i) {
    page[2 + 12 * i] = smart.attributes[i].id;
    page[3 + 12 * i] = smart.attributes[i].threshold;
  }
  SealSmartPage(page);
  return page;
}

AtaOutcome AtaDrive::Smart(const AtaRequest& request) {
  const uint8_t features = request.current[0];
  const bool signature = request.current[3] == 0x4F && request.current[4] == 0xC2;
  if (!smart.supported || !signature ||
      std::count(smart.rejected.begin(), smart.rejected.end(), features) > 0)
    return Abort(request);
  switch (features) {
    case kEnableOperations:
      smart.enabled = true;
      return Complete(request, 0);
    case kDisableOperations:
      smart.enabled = false;
      return Complete(request, 0);
    case kReadData:
    case kReadThresholds: {
      if (!smart.enabled || request.direction != DataDirection::In || request.length < 512 ||
          !request.data)
        return Abort(request);
      auto page = features == kReadData ? SmartDataPage(smart) : SmartThresholdPage(smart);
      if (features == kReadData && selfTest.supported) {
        PutSelfTestStatus(page, request.now);
        SealSmartPage(page);
      }
      std::memcpy(request.data, page.data(), page.size());
      return Complete(request, 512);
    }
    case kExecuteOffLine:
      return SelfTestCommand(request);
    case kReadLog:
      return SmartReadLog(request);
    default:
      return Abort(request);
  }
}

}  // namespace sim
