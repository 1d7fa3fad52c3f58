// The rules of the status refresh that do not need the window: the model families, the
// link speed of a generation and the remaining life from the wear-levelling count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/device/SmartAttribute.h"
#include "disklib/discovery/ModelFamilies.h"  // RemainingLifeFromWearCount

// Drives that get capacity, space, temperature, link speed and health.
bool HasStatusFamily(const std::string& model);
// Drives whose link speed is taken as 6 Gb/s when it cannot be read.
bool HasLinkFallbackFamily(const std::string& model);
// Drives whose health comes from attribute AD when the reserved-space read fails.
bool HasAttributeHealthFamily(const std::string& model);
// 1.5, 3 or 6 Gb/s for generations 1 to 3; 0 for anything else.
double LinkSpeedOfGeneration(uint32_t generation);
// The attribute's raw value as the drive gave it; -1 when there is no attribute or the drive
// marks the value as missing (all 48 bits set).
int64_t RawValueOf(const _SMART_ATTRIBUTE_DATA* attribute);
// The first attribute with the ID `id`; nullptr when there is none.
const _SMART_ATTRIBUTE_DATA* FindAttribute(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                           uint8_t id);
