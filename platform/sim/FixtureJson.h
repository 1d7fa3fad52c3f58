// Small readers shared by the fixture parsers of the simulated machine.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace sim {

// Fixtures may write numbers as JSON numbers or as "0x..." texts.
inline uint64_t Number(const nlohmann::json& value) {
  if (value.is_number_unsigned() || value.is_number_integer()) return value.get<uint64_t>();
  if (value.is_string()) return std::stoull(value.get<std::string>(), nullptr, 0);
  throw std::runtime_error("expected a number, got " + value.dump());
}

template <typename T>
T Get(const nlohmann::json& object, const char* key, T fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) return it->template get<std::string>();
  else if constexpr (std::is_same_v<T, bool>) return it->template get<bool>();
  else if constexpr (std::is_floating_point_v<T>) return it->template get<T>();
  else return static_cast<T>(Number(*it));
}

// Hex digits to bytes; blanks and line breaks are layout.
inline std::vector<uint8_t> ParseHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

}  // namespace sim
