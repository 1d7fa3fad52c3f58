// The USB stack of the simulated PC: host controllers ("\\.\HCDn") and hubs ("\\.\" + the
// hub's name) answering the hub and host-controller control codes.
//
// Fixture: top-level "usb": {"controllers": [{"hcd": 0, "driverKey": "{...}\\0000",
//   "rootHub": {"name": "USB#ROOT_HUB20#...", "ports": [PORT, ...], "fails": false}}]}
// PORT (in port order, from 1): {} for an empty port, or {"status": 1, "driverKey": "...",
//   "config": 1, "vid": "0x1234", "pid": "0x5678", "manufacturer": "...", "product": "...",
//   "serial": "...", "fails": true (the connection query fails),
//   "hub": {"name": "...", "ports": [...]} (an external hub on this port)}.
// "status" defaults to 1 when the port names a driver key or a hub, else 0.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct UsbPortState {
  uint32_t status = 0;  // USB_CONNECTION_STATUS
  bool queryFails = false;
  uint8_t configurationValue = 1;
  std::string driverKey;
  uint16_t vendorId = 0, productId = 0;
  std::string manufacturer, product, serial;
  std::string hubName;  // an external hub is attached when not empty
  std::vector<uint8_t> configurationRaw;  // answered as it stands instead, when not empty
};

class UsbHubDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;

  std::vector<UsbPortState> ports;
  bool nodeFails = false;

 private:
  const UsbPortState* Port(IoctlCall& call, uint32_t headerSize);
  bool NodeInformation(IoctlCall& call);
  bool ConnectionInformation(IoctlCall& call);
  bool ConnectionName(IoctlCall& call, bool driverKey);
  bool Descriptor(IoctlCall& call);
};

class UsbHostControllerDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;

  std::string driverKey;
  std::string rootHubName;
};

// Answers a name request: `headerSize` bytes of header whose last 4 bytes are the
// ActualLength, then the name in UTF-16 with its terminating zero, truncated to the buffer.
bool WriteUsbName(IoctlCall& call, uint32_t headerSize, const std::string& name);

}  // namespace sim
