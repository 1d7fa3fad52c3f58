// Decoding the customer mark of a firmware revision (see FirmwareCustomerTables.h).
#pragma once

#include <cstdint>
#include <string>

// Which layout matched.
enum FirmwareLayout : int32_t {
  kFirmwareNoLayout = 0,
  kFirmwareOneCharacter = 1,
  kFirmwareTwoCharacter = 2,
  kFirmwarePrefix = 3,
};

// The customer code of a trimmed revision text, 255 when it carries no recognisable mark;
// `format` receives the layout that was chosen (set even when the code then is 255).
int32_t DecodeFirmwareRevisionText(const std::string& text, int32_t& format);
