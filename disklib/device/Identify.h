// Decoded IDENTIFY DEVICE data of one drive.
#pragma once

#include <cstdint>
#include <string>

struct _IDENTIFY {
  uint8_t valid = 0;  // 1 once IdentifyTable filled the record
  std::string serialNumber;
  std::string firmwareRevision;
  std::string model;  // 40 characters, trailing blanks kept
  std::string vendorPart;
  std::string productPart;
  std::string worldWideName;  // 16 hexadecimal digits
  std::string additionalProductId;
  uint64_t max28 = 0;
  uint64_t max48 = 0;
  uint8_t securitySupported82 = 0;
  uint8_t securitySupported128 = 0;
  uint8_t securityEnabled85 = 0;
  uint8_t securityEnabled128 = 0;
  uint8_t locked = 0;
  uint8_t frozen = 0;
  uint8_t countExpired = 0;
  uint8_t securityLevelMaximum = 0;
  uint8_t lba48Supported = 0;
  uint32_t capacityGB = 0;
  uint8_t solidState = 0;
};
