// One entry of the S.M.A.R.T. data page turned into display texts, and its dump line.
#include <cstdio>

#include "disklib/device/DeviceText.h"
#include "disklib/device/SmartAttribute.h"

namespace {

constexpr uint64_t kRawAllSet = 0xFFFFFFFFFFFFull;
constexpr int kEntries = 30;  // 12-byte entries from byte 2 of both pages

std::string LeftAligned(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The size counters: a multiple of 1 MB shown in MB, GB or TB.
std::string SizeText(uint64_t megabytes, char separator) {
  if (megabytes < 1024) return std::to_string(megabytes) + " MB";
  if (megabytes < 1048576) return FixedTwo(megabytes / 1024.0, separator) + " GB";
  return FixedTwo(megabytes / 1048576.0, separator) + " TB";
}

// MB per unit of the written-LBA counter F1: it counts 32 MB units, except on first-family
// hardware 2.0 (code 22), whose unit depends on the capacity class.
uint64_t WrittenUnitScale(const SmartScaling& s, uint64_t raw) {
  if (s.hardwareCode != 22 || s.selector == 8) return raw * 32;
  const uint64_t m = s.capacityClass == 128 ? 64 : s.capacityClass == 256 ? 256 : 32;
  return raw * m / 1024;
}

const char* GcState(uint64_t raw) {
  switch (raw) {
    case 254: return "Forced GC/WL is in progess";
    case 253: return "Background GC/WL is in progress";
    case 255: return "No GC/WL is in progess";
    default: return "";
  }
}

}  // namespace

_SMART_ATTRIBUTE_DATA DecodeSmartEntry(const uint8_t* entry, const SmartScaling& scaling) {
  _SMART_ATTRIBUTE_DATA a;
  const uint8_t id = entry[0];
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", id);
  a.id = hex;
  if (const char* name = SmartAttributeName(id, scaling.selector))
    a.description = LeftAligned(name, 63);
  a.flags = std::to_string(entry[1] | entry[2] << 8);
  a.normalizedText = LeftAligned(std::to_string(entry[3]), 10);
  a.worst = entry[4];
  a.worstText = std::to_string(entry[4]);
  a.reservedText = std::to_string(entry[11]);

  uint64_t raw = 0;
  for (int b = 5; b >= 0; --b) raw = raw << 8 | entry[5 + b];
  a.idNumber = id;
  a.flagsWord = static_cast<uint16_t>(entry[1] | entry[2] << 8);
  a.current = entry[3];
  a.worstValue = entry[4];
  a.raw48 = raw;
  std::string rawText;
  if (raw == kRawAllSet) {
    // All 48 bits set: the drive has no value here; shown as such, never scaled.
    a.raw = static_cast<int64_t>(raw);
    rawText = "FFFFFFFFFFFF";
  } else if (id == 0xE1 || id == 0xF2 || id == 0xF1) {
    const uint64_t megabytes = id == 0xF1 ? WrittenUnitScale(scaling, raw) : raw * 32;
    a.raw = static_cast<int64_t>(megabytes);
    rawText = SizeText(megabytes, scaling.decimalSeparator);
  } else {
    a.raw = static_cast<int64_t>(raw);
    rawText = std::to_string(raw);
    if (id == 0xE9) a.stateText = GcState(raw);
  }
  a.rawText = LeftAligned(rawText, 12);
  return a;
}

std::vector<_SMART_ATTRIBUTE_DATA> DecodeSmartPage(const uint8_t* page,
                                                   const SmartScaling& scaling) {
  std::vector<_SMART_ATTRIBUTE_DATA> attributes;
  for (int i = 0; i < kEntries; ++i) {
    const uint8_t* entry = page + 2 + 12 * i;
    if (entry[0] == 0) break;
    attributes.push_back(DecodeSmartEntry(entry, scaling));
  }
  return attributes;
}

void JoinSmartThresholds(std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                         const uint8_t* thresholds) {
  for (auto& attribute : attributes) {
    for (int i = 0; i < kEntries; ++i) {
      const uint8_t* entry = thresholds + 2 + 12 * i;
      if (entry[0] != attribute.idNumber) continue;
      attribute.hasThreshold = true;
      attribute.thresholdValue = entry[1];
      attribute.threshold = entry[1];
      attribute.thresholdText = " " + std::to_string(entry[1]);
      attribute.normalized = attribute.current;
      if (attribute.normalized < attribute.threshold) attribute.status = 2;
      break;
    }
  }
}

std::string SmartDumpLine(const _SMART_ATTRIBUTE_DATA& a) {
  const std::string description =
      TrimBlanks(a.description).empty() ? std::string(40, ' ') : a.description;
  char line[160];
  std::snprintf(line, sizeof line, "%.2s  %.40s  %.12s  %.10s  %.10s", a.id.c_str(),
                description.c_str(), a.rawText.c_str(), a.normalizedText.c_str(),
                a.thresholdText.c_str());
  return line;
}

const _SMART_ATTRIBUTE_DATA* FindAttribute(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                           uint8_t id) {
  for (const _SMART_ATTRIBUTE_DATA& attribute : attributes)
    if (attribute.idNumber == id) return &attribute;
  return nullptr;
}

int64_t RawValueOf(const _SMART_ATTRIBUTE_DATA* attribute) {
  constexpr uint64_t kNoValue = 0xFFFFFFFFFFFFull;  // all 48 bits set
  if (!attribute || attribute->raw48 == kNoValue) return -1;
  return static_cast<int64_t>(attribute->raw48);
}
