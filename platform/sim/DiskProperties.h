// What a simulated disk tells the storage stack besides its ATA answers: its geometry and
// whether the stack reports TRIM for it.
#pragma once

#include <cstdint>

namespace sim {

struct DiskGeometryParameters {
  uint64_t cylinders = 0;
  uint32_t tracksPerCylinder = 255;
  uint32_t sectorsPerTrack = 63;
  uint32_t bytesPerSector = 512;
};

// The TRIM property: 1 enabled, 0 not enabled, -1 the system has no such property.
enum class TrimProperty { Absent = -1, Disabled = 0, Enabled = 1 };

}  // namespace sim
