// The device number of a disk and its "\\.\PhysicalDriveN" path, one from the other.
#pragma once

#include <cstdint>
#include <string>

// "\\.\PhysicalDrive" followed by the number.
std::string PhysicalDrivePathOf(uint32_t number);

// The N of "\\.\PhysicalDriveN" (the prefix in any case, N decimal digits that fit 32 bits);
// false for any other text.
bool DiskNumberOfPath(const std::string& physicalDrivePath, uint32_t& number);
