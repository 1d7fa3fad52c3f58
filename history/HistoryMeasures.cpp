#include "history/HistoryMeasures.h"

#include <cerrno>
#include <cstdlib>
#include <tuple>

namespace {

// In the order of enum Measure.
const char* const kMeasureNames[kMeasureCount] = {
    "temperature",  "life",        "power_on_hours", "host_bytes_read",  "host_bytes_written",
    "media_errors", "reallocated", "pending",        "critical_warning", "available_spare",
};

}  // namespace

bool DriveKey::operator<(const DriveKey& other) const {
  return std::tie(model, serial, nvmeNamespace) <
         std::tie(other.model, other.serial, other.nvmeNamespace);
}

const char* MeasureName(Measure measure) {
  const size_t index = static_cast<size_t>(measure);
  return index < kMeasureCount ? kMeasureNames[index] : "";
}

std::string RawFieldsText(const std::vector<RawField>& fields) {
  std::string text;
  for (const RawField& field : fields) {
    if (!text.empty()) text += ';';
    text += field.name + '=' + std::to_string(field.value);
  }
  return text;
}

std::vector<RawField> ParseRawFields(const std::string& text) {
  std::vector<RawField> fields;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = part.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == part.size()) continue;
    const std::string digits = part.substr(equals + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) continue;
    fields.push_back({part.substr(0, equals), value});
  }
  return fields;
}
