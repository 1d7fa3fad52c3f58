// The command log: a caller-owned transcript of what drive operations did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One log line; the colour is stored blue-green-red (the low byte is red).
struct _MESSAGE_REPLY {
  std::string message;
  uint32_t colour = 0;
};

using CommandLog = std::vector<_MESSAGE_REPLY>;

namespace LogColour {
constexpr uint32_t Red = 0x0000FF;     // errors, exception reports, failed opens
constexpr uint32_t Yellow = 0x00FFFF;  // identify retries, table rules and headers
constexpr uint32_t Aqua = 0xFFFF00;    // identify table, volume lines
constexpr uint32_t White = 0xFFFFFF;   // register dumps, decoded values
}  // namespace LogColour
