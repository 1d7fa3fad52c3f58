// A simulated USB hub: node information, per-port connection information, names, driver
// keys and descriptors.
#include <algorithm>
#include <cstring>

#include "platform/sim/UsbStack.h"

namespace sim {

namespace {

constexpr uint16_t kLanguageUsEnglish = 0x0409;
enum StringIndex : uint8_t { kManufacturer = 1, kProduct = 2, kSerial = 3 };

USB_DEVICE_DESCRIPTOR DeviceDescriptorOf(const UsbPortState& port) {
  USB_DEVICE_DESCRIPTOR d{};
  d.bLength = sizeof d;
  d.bDescriptorType = USB_DEVICE_DESCRIPTOR_TYPE;
  d.bcdUSB = 0x0200;
  d.bDeviceClass = port.hubName.empty() ? 0 : 9;
  d.bMaxPacketSize0 = 64;
  d.idVendor = port.vendorId;
  d.idProduct = port.productId;
  d.bcdDevice = 0x0100;
  d.iManufacturer = port.manufacturer.empty() ? 0 : kManufacturer;
  d.iProduct = port.product.empty() ? 0 : kProduct;
  d.iSerialNumber = port.serial.empty() ? 0 : kSerial;
  d.bNumConfigurations = 1;
  return d;
}

// Configuration, one interface (mass storage, bulk-only; or hub) and no string indexes.
std::vector<uint8_t> ConfigurationOf(const UsbPortState& port) {
  USB_CONFIGURATION_DESCRIPTOR c{};
  USB_INTERFACE_DESCRIPTOR i{};
  c.bLength = sizeof c;
  c.bDescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
  c.wTotalLength = sizeof c + sizeof i;
  c.bNumInterfaces = 1;
  c.bConfigurationValue = 1;
  c.bmAttributes = 0x80;
  c.MaxPower = 250;
  i.bLength = sizeof i;
  i.bDescriptorType = USB_INTERFACE_DESCRIPTOR_TYPE;
  i.bInterfaceClass = port.hubName.empty() ? 0x08 : 0x09;
  i.bInterfaceSubClass = port.hubName.empty() ? 0x06 : 0x00;
  i.bInterfaceProtocol = port.hubName.empty() ? 0x50 : 0x00;
  std::vector<uint8_t> bytes(c.wTotalLength);
  std::memcpy(bytes.data(), &c, sizeof c);
  std::memcpy(bytes.data() + sizeof c, &i, sizeof i);
  return bytes;
}

std::vector<uint8_t> StringDescriptor(const std::vector<uint16_t>& units) {
  std::vector<uint8_t> bytes(2 + units.size() * 2);
  bytes[0] = static_cast<uint8_t>(bytes.size());
  bytes[1] = USB_STRING_DESCRIPTOR_TYPE;
  for (size_t k = 0; k < units.size(); ++k) {
    bytes[2 + 2 * k] = static_cast<uint8_t>(units[k]);
    bytes[3 + 2 * k] = static_cast<uint8_t>(units[k] >> 8);
  }
  return bytes;
}

}  // namespace

bool UsbHubDevice::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_USB_GET_NODE_INFORMATION:
      return NodeInformation(call);
    case IOCTL_USB_GET_NODE_CONNECTION_INFORMATION:
      return ConnectionInformation(call);
    case IOCTL_USB_GET_NODE_CONNECTION_NAME:
      return ConnectionName(call, false);
    case IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME:
      return ConnectionName(call, true);
    case IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION:
      return Descriptor(call);
    default:
      machine.Log(id, "control code not supported by a hub");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

// The port named by the ConnectionIndex at the start of the input.
const UsbPortState* UsbHubDevice::Port(IoctlCall& call, uint32_t headerSize) {
  if (!call.in || call.inSize < headerSize || !call.out) {
    call.error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  ULONG index = 0;
  std::memcpy(&index, call.in, sizeof index);
  if (index < 1 || index > ports.size()) {
    call.error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return &ports[index - 1];
}

bool UsbHubDevice::NodeInformation(IoctlCall& call) {
  if (nodeFails) {
    call.error = ERROR_GEN_FAILURE;
    return false;
  }
  if (!call.out || call.outSize < sizeof(USB_NODE_INFORMATION)) {
    call.error = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  USB_NODE_INFORMATION info{};
  info.NodeType = UsbHub;
  USB_HUB_DESCRIPTOR& hub = info.u.HubInformation.HubDescriptor;
  hub.bDescriptorLength = 9;
  hub.bDescriptorType = 0x29;
  hub.bNumberOfPorts = static_cast<UCHAR>(ports.size());
  std::memcpy(call.out, &info, sizeof info);
  call.returned = sizeof info;
  return true;
}

bool UsbHubDevice::ConnectionInformation(IoctlCall& call) {
  const UsbPortState* port = Port(call, sizeof(ULONG));
  if (!port) return false;
  if (port->queryFails) {
    call.error = ERROR_GEN_FAILURE;
    return false;
  }
  if (call.outSize < sizeof(USB_NODE_CONNECTION_INFORMATION)) {
    call.error = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  USB_NODE_CONNECTION_INFORMATION info{};
  std::memcpy(&info.ConnectionIndex, call.in, sizeof info.ConnectionIndex);
  info.ConnectionStatus = static_cast<USB_CONNECTION_STATUS>(port->status);
  if (port->status == 1) {
    info.DeviceDescriptor = DeviceDescriptorOf(*port);
    info.CurrentConfigurationValue = port->configurationValue;
    info.DeviceIsHub = port->hubName.empty() ? 0 : 1;
    info.DeviceAddress = static_cast<USHORT>(info.ConnectionIndex + 1);
  }
  std::memcpy(call.out, &info, sizeof info);
  call.returned = sizeof info;
  return true;
}

bool UsbHubDevice::ConnectionName(IoctlCall& call, bool driverKey) {
  const UsbPortState* port = Port(call, sizeof(ULONG));
  if (!port) return false;
  const std::string& name = driverKey ? port->driverKey : port->hubName;
  if (port->status == 0 || name.empty()) {
    call.error = ERROR_GEN_FAILURE;
    return false;
  }
  return WriteUsbName(call, 8, name);
}

bool UsbHubDevice::Descriptor(IoctlCall& call) {
  const UsbPortState* port = Port(call, sizeof(USB_DESCRIPTOR_REQUEST));
  if (!port) return false;
  USB_DESCRIPTOR_REQUEST request;
  std::memcpy(&request, call.in, sizeof request);
  if (port->status != 1 || call.outSize < sizeof request) {
    call.error = ERROR_GEN_FAILURE;
    return false;
  }
  const uint8_t type = static_cast<uint8_t>(request.SetupPacket.wValue >> 8);
  const uint8_t index = static_cast<uint8_t>(request.SetupPacket.wValue);
  std::vector<uint8_t> data;
  if (type == USB_CONFIGURATION_DESCRIPTOR_TYPE && index == 0) {
    data = port->configurationRaw.empty() ? ConfigurationOf(*port) : port->configurationRaw;
  } else if (type == USB_STRING_DESCRIPTOR_TYPE && index == 0) {
    data = StringDescriptor({kLanguageUsEnglish});
  } else if (type == USB_STRING_DESCRIPTOR_TYPE &&
             request.SetupPacket.wIndex == kLanguageUsEnglish &&
             index >= kManufacturer && index <= kSerial) {
    const std::string& text =
        index == kManufacturer ? port->manufacturer : index == kProduct ? port->product : port->serial;
    if (text.empty()) {
      call.error = ERROR_GEN_FAILURE;
      return false;
    }
    data = StringDescriptor(std::vector<uint16_t>(text.begin(), text.end()));
  } else {
    call.error = ERROR_GEN_FAILURE;  // the device stalls the request
    return false;
  }
  const uint32_t room = std::min<uint32_t>(call.outSize - sizeof request, request.SetupPacket.wLength);
  const uint32_t size = std::min<uint32_t>(room, static_cast<uint32_t>(data.size()));
  std::memcpy(call.out, &request, sizeof request);
  std::memcpy(static_cast<uint8_t*>(call.out) + sizeof request, data.data(), size);
  call.returned = sizeof request + size;
  return true;
}

}  // namespace sim
