// The parameter sector of the ATA security commands and the secure-erase settings.
#pragma once

#include <cstdint>
#include <string>

// The first 36 bytes of the 512-byte sector of SET PASSWORD, UNLOCK, ERASE UNIT and
// DISABLE PASSWORD: control word, 32 password bytes, master password identifier (all
// little-endian).
struct _SECURITY_BLOCK {
  uint8_t bytes[36] = {};
};

namespace SecurityControl {
constexpr uint16_t Master = 0x0001;        // 0: user password
constexpr uint16_t Enhanced = 0x0002;      // erase unit only
constexpr uint16_t LevelMaximum = 0x0100;  // set password only; 0: high
}  // namespace SecurityControl

// SecureErase needs a user password of its own for the time of the erase. It is a
// setting, not a constant: whoever runs the erase may choose it.
struct _SECURE_ERASE_SETTINGS {
  std::string temporaryPassword = "hunkobel";
  int32_t minimumEraseTimeoutSeconds = 120;
};

// Converts hexadecimal text ("12 3" gives 0x12 0x30) into at most `maximum` bytes; a pair
// that is no hexadecimal number gives 0. Returns the number of bytes written.
int HexToBytes(const std::string& text, uint8_t* destination, int maximum);
