// One node of the device tree as discovery copies it, with its 25 named properties.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

struct _DEVICE_PROPERTIES {
  std::string_view Label;  // a fixed text such as "Service: ", with the trailing blank
  std::string Value;
  uint8_t Valid = 0;  // 1 when the value was read and converted
  uint32_t Number = 0;  // the value of a DWORD property (and of status and problem); else 0
};

// Positions in a node's property list.
enum DevicePropertyIndex {
  kPropInstanceId = 0,
  kPropStatus = 1,
  kPropProblem = 2,
  kPropService = 3,
  kPropManufacturer = 6,
  kPropClass = 7,
  kPropClassGuid = 10,
  kPropLocation = 11,
  kPropBusNumber = 12,
  kPropEnumerator = 13,
  kPropDescription = 14,
  kPropFriendlyName = 15,
  kPropDriver = 16,
  kPropUiNumber = 18,
  kPropAddress = 24,
  kDevicePropertyCount = 25,
};

struct _DEVICE_NODE {
  DEVINST DevInst = 0;
  DEVINST ParentDevInst = 0;
  _DEVICE_NODE* ParentNode = nullptr;  // not owned; valid while the walk runs
  std::string Name;
  std::vector<_DEVICE_PROPERTIES> Properties;
  // A deque, so that appending a sibling keeps the parent links of earlier records valid.
  std::deque<_DEVICE_NODE> Children;
  int32_t ImageIndex = -1;

  const std::string& Value(int index) const {
    static const std::string kEmpty;
    return index < static_cast<int>(Properties.size()) ? Properties[index].Value : kEmpty;
  }
  uint32_t Number(int index) const {
    return index < static_cast<int>(Properties.size()) ? Properties[index].Number : 0;
  }
  bool IsValid(int index) const {
    return index < static_cast<int>(Properties.size()) && Properties[index].Valid == 1;
  }
};
