// Records of the USB walk: one hub or hub port, and one host controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// One string descriptor request as read, with the index and language it was asked for.
struct _USB_STRING_REQUEST {
  uint8_t Index = 0;
  uint16_t LanguageId = 0;
  std::vector<uint8_t> Request;  // USB_DESCRIPTOR_REQUEST followed by the descriptor
};

struct _USBDEVICE {
  uint8_t Connected = 0;
  uint8_t IsRootHub = 0;
  uint8_t IsHub = 0;
  uint8_t NotConfigured = 0;
  std::string HubName;
  std::string HubPath;
  // The walk's own records hold their hub open until the next walk; copies handed out
  // carry the value but never close it.
  HANDLE HubHandle = INVALID_HANDLE_VALUE;
  std::string DriverKey;
  std::string Description;
  std::string DisplayText;
  std::vector<uint8_t> NodeInfo;          // USB_NODE_INFORMATION of a hub entry
  std::vector<uint8_t> ConnectionInfo;    // USB_NODE_CONNECTION_INFORMATION of a port
  std::vector<uint8_t> ConfigDescriptor;  // request header + full configuration descriptor
  std::vector<_USB_STRING_REQUEST> StringDescriptors;
  std::vector<_USBDEVICE> Children;       // the ports of this hub, in port order
  int32_t ImageIndex = -1;
};

struct _HC {
  std::string Path;  // "\\.\HCD" + number
  HANDLE Handle = INVALID_HANDLE_VALUE;
  std::string DriverKey;
  std::string Description;
  std::vector<_USBDEVICE> Devices;  // the root hub entry
  int32_t ImageIndex = -1;
};
