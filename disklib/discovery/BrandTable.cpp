/*
 * Holds the brand word rows and tests a device path against them. Both sides are upper-cased and
 * trimmed before comparing, so case and surrounding blanks do not matter.
 */
#include "disklib/discovery/BrandTable.h"

#include "disklib/discovery/Texts.h"

const char kBrandWords[kBrandRows][32] = {
    "QUORVAN",    "HALON",     "TESSALINE", "MARROWBAY", "DRIFTWELL", "KELPIE",
    "OMBRELLA",   "VANTRY",    "CORVID",    "LUNEMARK",  "FENWICK",   "SABLECREST",
    "PELLUCID",   "TAMBERLINE", "QUILLON",  "ARDENT",    "STELLWIND",
};

bool PathNamesBrand(const std::string& devicePath) {
  const std::string path = text::UpperTrim(devicePath);
  for (const auto& word : kBrandWords) {
    const std::string brand = text::UpperTrim(word);
    // A row that trims to nothing is skipped rather than tested against the path.
    if (!brand.empty() && text::Contains(path, brand)) return true;
  }
  return false;
}
