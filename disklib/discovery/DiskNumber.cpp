/*
 * Converts between a disk's device number and its physical drive path. One function appends the
 * decimal number to the prefix; the other matches the prefix regardless of case and parses the
 * digits after it.
 */
#include "disklib/discovery/DiskNumber.h"

#include <cctype>

namespace {

const char kPhysicalDrive[] = "\\\\.\\PhysicalDrive";
constexpr size_t kPrefixLength = sizeof kPhysicalDrive - 1;

}  // namespace

std::string PhysicalDrivePathOf(uint32_t number) {
  return kPhysicalDrive + std::to_string(number);
}

bool DiskNumberOfPath(const std::string& physicalDrivePath, uint32_t& number) {
  // A text no longer than the prefix has no digits, so it is refused.
  if (physicalDrivePath.size() <= kPrefixLength) return false;
  for (size_t i = 0; i < kPrefixLength; ++i)
    if (std::tolower(static_cast<unsigned char>(physicalDrivePath[i])) !=
        std::tolower(static_cast<unsigned char>(kPhysicalDrive[i])))
      return false;
  uint64_t value = 0;
  for (size_t i = kPrefixLength; i < physicalDrivePath.size(); ++i) {
    const char c = physicalDrivePath[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // The value is held in 64 bits and checked after every digit, so 4294967296 is refused before
    // anything could wrap.
    if (value > UINT32_MAX) return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}
