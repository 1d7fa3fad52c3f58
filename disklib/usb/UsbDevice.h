// The USB walker: every host controller, its root hub, every port of every hub and,
// recursively, every external hub, with what is attached to each port.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "disklib/usb/UsbRecords.h"
#include "platform/wintypes.h"

class UsbDevice {
 public:
  static constexpr int kHostControllerNumbers = 10;  // HCD0 to HCD9 are tried
  static constexpr uint32_t kConnectionInfoSize = 366;  // room for 30 pipes
  static constexpr uint32_t kNodeInfoSize = 76;

  UsbDevice();
  ~UsbDevice();
  UsbDevice(const UsbDevice&) = delete;
  UsbDevice& operator=(const UsbDevice&) = delete;

  // A fresh walk; the previous walk's records are released first.
  std::vector<_HC>& EnumerateHostControllers();
  // The device description and class image index of the node whose driver key is `key`;
  // false (no description, index -1) when no node has it.
  bool DriverKeyToDescription(const std::string& key, std::string& description,
                              int32_t& imageIndex);

  // The text of a port's connection status.
  static std::string ConnectionStatusText(uint32_t status);

  std::vector<_HC> Controllers;
  int ConnectedDevices = 0;
  int HubCount = 0;
  bool ReadConfigDescriptors = true;

 private:
  void Release();
  void IndexDriverKeys();
  bool EnumerateHub(const std::string& name, bool isRoot, _USBDEVICE& entry, uint32_t portInParent,
                    uint32_t statusInParent);
  void EnumeratePorts(_USBDEVICE& hub, uint32_t portCount);
  bool ReadConfigDescriptor(HANDLE hub, uint32_t port, _USBDEVICE& entry);
  void ReadStringDescriptors(HANDLE hub, uint32_t port, _USBDEVICE& entry);

  SP_CLASSIMAGELIST_DATA classImages_{};
  bool haveClassImages_ = false;
  // Driver key -> device node, built once per walk: a lookup per port stays constant-time
  // instead of walking the whole tree for every controller and port.
  std::unordered_map<std::string, DEVINST> driverKeyNodes_;
  bool driverKeysIndexed_ = false;
};
