// S.M.A.R.T. data and threshold pages of any content, under every name table.
#include <vector>

#include "FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int32_t selectors[] = {4, 5, 12, 13, 24, 26};
  static const int32_t hardwareCodes[] = {-1, 2, 3, 22, 23};
  fuzz::UseDriveAnswering(0xB0, data + 1, size - 1);
  DiskDevice device;
  CommandLog log;
  auto route = fuzz::Route();
  std::vector<_SMART_ATTRIBUTE_DATA> attributes;
  device.GetSmartAttributeData(fuzz::kDrive, log, hardwareCodes[data[0] % 5], 128 << (data[0] % 3),
                               selectors[(data[0] / 5) % 6], attributes, route);
  if (attributes.size() > 30) __builtin_trap();
  return 0;
}
