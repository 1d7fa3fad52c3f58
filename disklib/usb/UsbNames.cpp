#include "disklib/usb/UsbNames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os.h"

std::string NarrowUsbText(const uint8_t* units, size_t count) {
  std::vector<WCHAR> wide;
  wide.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t unit = static_cast<uint16_t>(units[2 * i] | units[2 * i + 1] << 8);
    if (unit == 0) break;
    wide.push_back(static_cast<WCHAR>(unit));
  }
  if (wide.empty()) return "";
  // Through the system code page, as the ANSI calls give every other text; what the code
  // page cannot show becomes "?" (no best-fit look-alikes).
  const int length = static_cast<int>(wide.size());
  const int size = os::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                           nullptr, 0, "?", nullptr);
  if (size <= 0) return "";
  std::string text(static_cast<size_t>(size), '\0');
  os::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &text[0], size, "?",
                          nullptr);
  return text;
}

std::string QueryUsbName(HANDLE handle, DWORD code, uint32_t headerSize, uint32_t connectionIndex) {
  std::vector<uint8_t> first(headerSize + 2, 0);
  if (headerSize == 8) std::memcpy(first.data(), &connectionIndex, 4);
  DWORD returned = 0;
  if (!os::DeviceIoControl(handle, code, first.data(), static_cast<DWORD>(first.size()),
                           first.data(), static_cast<DWORD>(first.size()), &returned, nullptr))
    return "";
  uint32_t actual = 0;
  std::memcpy(&actual, &first[headerSize - 4], 4);
  if (actual <= headerSize || actual > 65536) return "";
  std::vector<uint8_t> full(actual, 0);
  if (headerSize == 8) std::memcpy(full.data(), &connectionIndex, 4);
  if (!os::DeviceIoControl(handle, code, full.data(), actual, full.data(), actual, &returned,
                           nullptr))
    return "";
  if (returned < headerSize) return "";
  const size_t units = (std::min<size_t>(returned, actual) - headerSize) / 2;
  return NarrowUsbText(full.data() + headerSize, units);
}
