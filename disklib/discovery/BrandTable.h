// Brand words of the maker, its second product line and its OEM customers, as they appear
// in device paths. A disk whose path names one of them is asked for its vendor firmware
// even when its revision carries no customer mark.
#pragma once

#include <string>

constexpr int kBrandRows = 17;
extern const char kBrandWords[kBrandRows][32];

// True when the upper-cased, trimmed path contains the upper-cased, trimmed word of a row
// (rows in order, first hit wins).
bool PathNamesBrand(const std::string& devicePath);
