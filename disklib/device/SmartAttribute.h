// One S.M.A.R.T. attribute with its display texts, as GetSmartAttributeData builds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _SMART_ATTRIBUTE_DATA {
  int32_t status = 1;          // 1 normal, 2 below the threshold
  std::string id;              // two upper-case hex digits, e.g. "AD"
  std::string description;     // name padded to 63 characters; empty when unnamed
  std::string flags;           // status flags word in decimal
  int64_t normalized = 0;      // filled together with the threshold
  std::string normalizedText;  // current value left-aligned in 10 characters
  int64_t worst = 0;
  std::string worstText;
  int64_t raw = 0;             // raw value, or the size in MB of the scaled counters
  std::string rawText;         // left-aligned in 12 characters
  int64_t threshold = 0;
  std::string thresholdText;   // " " + threshold, empty when none was read
  std::string reservedText;
  std::string stateText;       // GC/WL state of attribute E9

  // The numbers the texts were made from, as the drive's pages gave them, so that no
  // reader has to parse the texts back.
  uint8_t idNumber = 0;
  uint16_t flagsWord = 0;
  uint8_t current = 0;        // normalized value of the data page
  uint8_t worstValue = 0;
  uint64_t raw48 = 0;         // the 48-bit raw field, unscaled
  bool hasThreshold = false;  // the threshold page had an entry for this ID
  uint8_t thresholdValue = 0;
};

// How the raw values are shown: the drive's hardware code, its capacity class in GB, the
// name table selector and the user's decimal separator.
struct SmartScaling {
  int32_t hardwareCode = -1;
  int32_t capacityClass = -1;
  int32_t selector = 13;
  char decimalSeparator = '.';
};

// The record of one 12-byte entry of the data page (no threshold yet).
_SMART_ATTRIBUTE_DATA DecodeSmartEntry(const uint8_t* entry, const SmartScaling& scaling);
// The records of the 512-byte data page: its 30 entries in order, up to the first whose ID
// is 0.
std::vector<_SMART_ATTRIBUTE_DATA> DecodeSmartPage(const uint8_t* page,
                                                   const SmartScaling& scaling);
// Joins the 512-byte threshold page to the records: the first threshold entry with a
// record's ID gives its threshold and normalized value, and status 2 when the value is
// below the threshold.
void JoinSmartThresholds(std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                         const uint8_t* thresholds);
// The fixed-width line of the attribute dump.
std::string SmartDumpLine(const _SMART_ATTRIBUTE_DATA& attribute);
// The attribute name of a table selector; nullptr when the ID is not in that table.
const char* SmartAttributeName(uint8_t id, int32_t selector);
// The first attribute with the ID `id`; nullptr when there is none.
const _SMART_ATTRIBUTE_DATA* FindAttribute(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                           uint8_t id);
// The attribute's raw value as the drive gave it; -1 when there is no attribute or the drive
// marks the value as missing (all 48 bits set).
int64_t RawValueOf(const _SMART_ATTRIBUTE_DATA* attribute);
