// A simulated USB host controller and the name answers shared with the hubs.
#include <cstring>

#include "platform/sim/UsbStack.h"

namespace sim {

bool WriteUsbName(IoctlCall& call, uint32_t headerSize, const std::string& name) {
  if (!call.out || call.outSize < headerSize + 2) {
    call.error = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  std::vector<uint8_t> reply(headerSize + (name.size() + 1) * 2, 0);
  if (call.in && call.inSize >= 4 && headerSize >= 8) std::memcpy(reply.data(), call.in, 4);
  const uint32_t actual = static_cast<uint32_t>(reply.size());
  std::memcpy(&reply[headerSize - 4], &actual, 4);
  for (size_t i = 0; i < name.size(); ++i) reply[headerSize + 2 * i] = static_cast<uint8_t>(name[i]);
  const uint32_t size = std::min<uint32_t>(call.outSize, actual);
  std::memcpy(call.out, reply.data(), size);
  call.returned = size;
  return true;
}

bool UsbHostControllerDevice::Control(Machine& machine, IoctlCall& call) {
  switch (call.code) {
    case IOCTL_GET_HCD_DRIVERKEY_NAME:
      return WriteUsbName(call, 4, driverKey);
    case IOCTL_USB_GET_ROOT_HUB_NAME:
      if (rootHubName.empty()) {
        call.error = ERROR_GEN_FAILURE;
        return false;
      }
      return WriteUsbName(call, 4, rootHubName);
    default:
      machine.Log(id, "control code not supported by a host controller");
      call.error = ERROR_INVALID_FUNCTION;
      return false;
  }
}

}  // namespace sim
