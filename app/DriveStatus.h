// The rules of the status refresh that do not need the window: the model families. The
// reading itself, the link speed of a generation and the attribute look-ups live in the disk
// library.
#pragma once

#include <string>

#include "disklib/device/SmartAttribute.h"      // FindAttribute, RawValueOf
#include "disklib/discovery/DriveStatusRead.h"  // ReadDriveStatus, LinkSpeedOfGeneration
#include "disklib/discovery/ModelFamilies.h"    // RemainingLifeFromWearCount

// Drives that get capacity, space, temperature, link speed and health.
bool HasStatusFamily(const std::string& model);
// Drives whose link speed is taken as 6 Gb/s when it cannot be read.
bool HasLinkFallbackFamily(const std::string& model);
// Drives whose health comes from attribute AD when the reserved-space read fails.
bool HasAttributeHealthFamily(const std::string& model);
