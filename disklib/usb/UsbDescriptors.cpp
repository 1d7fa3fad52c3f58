// Configuration and string descriptors of a connected USB device, read through its hub.
#include <cstring>
#include <vector>

#include "disklib/usb/UsbDevice.h"
#include "platform/os.h"

namespace {

constexpr uint32_t kHeader = sizeof(USB_DESCRIPTOR_REQUEST);
constexpr uint16_t kStringDataLength = 255;

// One GET_DESCRIPTOR request through the hub; `returned` receives the bytes returned.
bool RequestDescriptor(HANDLE hub, uint32_t port, uint16_t value, uint16_t index,
                       uint16_t dataLength, std::vector<uint8_t>& request, DWORD& returned) {
  request.assign(kHeader + dataLength, 0);
  USB_DESCRIPTOR_REQUEST header{};
  header.ConnectionIndex = port;
  header.SetupPacket.bmRequest = 0x80;  // device to host, standard, device
  header.SetupPacket.bRequest = 6;      // GET_DESCRIPTOR
  header.SetupPacket.wValue = value;
  header.SetupPacket.wIndex = index;
  header.SetupPacket.wLength = dataLength;
  std::memcpy(request.data(), &header, kHeader);
  returned = 0;
  return os::DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, request.data(),
                             static_cast<DWORD>(request.size()), request.data(),
                             static_cast<DWORD>(request.size()), &returned, nullptr) != FALSE;
}

// A string descriptor answer is kept when it has type 3, an even length and exactly that
// length came back.
bool StringAnswerValid(const std::vector<uint8_t>& request, DWORD returned) {
  if (returned < kHeader + 2) return false;
  const uint8_t length = request[kHeader];
  const uint8_t type = request[kHeader + 1];
  return type == USB_STRING_DESCRIPTOR_TYPE && length % 2 == 0 && returned == kHeader + length;
}

// The string indexes of the configuration block: iConfiguration of each configuration
// descriptor and iInterface of each interface descriptor. The walk stops at a descriptor
// that runs past the block or whose length does not fit its type.
std::vector<uint8_t> BlockStringIndexes(const std::vector<uint8_t>& block) {
  std::vector<uint8_t> indexes;
  size_t offset = 0;
  while (offset + 2 <= block.size()) {
    const uint8_t length = block[offset];
    const uint8_t type = block[offset + 1];
    if (length < 2 || offset + length > block.size()) break;
    if (type == USB_CONFIGURATION_DESCRIPTOR_TYPE) {
      if (length != 9) break;
      indexes.push_back(block[offset + 6]);
    } else if (type == USB_INTERFACE_DESCRIPTOR_TYPE) {
      if (length != 9 && length != 12) break;
      indexes.push_back(block[offset + 8]);
    }
    offset += length;
  }
  return indexes;
}

std::vector<uint8_t> DeviceStringIndexes(const _USBDEVICE& entry) {
  USB_NODE_CONNECTION_INFORMATION connection;
  std::memcpy(&connection, entry.ConnectionInfo.data(), sizeof connection);
  const USB_DEVICE_DESCRIPTOR& d = connection.DeviceDescriptor;
  return {d.iManufacturer, d.iProduct, d.iSerialNumber};
}

std::vector<uint8_t> ConfigurationBlock(const _USBDEVICE& entry) {
  return std::vector<uint8_t>(entry.ConfigDescriptor.begin() + kHeader,
                              entry.ConfigDescriptor.end());
}

}  // namespace

bool UsbDevice::ReadConfigDescriptor(HANDLE hub, uint32_t port, _USBDEVICE& entry) {
  std::vector<uint8_t> request;
  DWORD returned = 0;
  const uint16_t kConfiguration0 = USB_CONFIGURATION_DESCRIPTOR_TYPE << 8;
  if (!RequestDescriptor(hub, port, kConfiguration0, 0, sizeof(USB_CONFIGURATION_DESCRIPTOR),
                         request, returned) ||
      returned != request.size())
    return false;
  USB_CONFIGURATION_DESCRIPTOR head;
  std::memcpy(&head, request.data() + kHeader, sizeof head);
  if (head.wTotalLength <= 8) return false;
  if (!RequestDescriptor(hub, port, kConfiguration0, 0, head.wTotalLength, request, returned) ||
      returned != kHeader + head.wTotalLength)
    return false;
  entry.ConfigDescriptor = std::move(request);
  return true;
}

void UsbDevice::ReadStringDescriptors(HANDLE hub, uint32_t port, _USBDEVICE& entry) {
  std::vector<uint8_t> indexes = DeviceStringIndexes(entry);
  const std::vector<uint8_t> blockIndexes = BlockStringIndexes(ConfigurationBlock(entry));
  indexes.insert(indexes.end(), blockIndexes.begin(), blockIndexes.end());
  bool present = false;
  for (uint8_t index : indexes) present = present || index != 0;
  if (!present) return;

  std::vector<uint8_t> languages;
  DWORD returned = 0;
  const uint16_t kString = USB_STRING_DESCRIPTOR_TYPE << 8;
  if (!RequestDescriptor(hub, port, kString, 0, kStringDataLength, languages, returned) ||
      !StringAnswerValid(languages, returned))
    return;
  const uint8_t languageBytes = languages[kHeader] - 2;
  for (size_t i = 0; i + 1 < languageBytes; i += 2) {
    const uint16_t language =
        static_cast<uint16_t>(languages[kHeader + 2 + i] | languages[kHeader + 3 + i] << 8);
    for (uint8_t index : indexes) {
      if (index == 0) continue;
      _USB_STRING_REQUEST string;
      if (!RequestDescriptor(hub, port, kString | index, language, kStringDataLength,
                             string.Request, returned) ||
          !StringAnswerValid(string.Request, returned))
        continue;
      string.Request.resize(returned);
      string.Index = index;
      string.LanguageId = language;
      entry.StringDescriptors.push_back(std::move(string));
    }
  }
}
