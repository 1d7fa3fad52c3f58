// Reading fixture values: numbers may be JSON numbers or "0x..." texts, and a missing
// member takes its fallback.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace sim {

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

std::vector<uint8_t> ParseHex(const std::string& text);

}  // namespace sim
