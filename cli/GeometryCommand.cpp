#include <cinttypes>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "disklib/device/DiskDevice.h"

// Geometry, capacity class and TRIM property as the storage stack reports them.
int RunGeometry(const CliArgs& args) {
  DiskDevice device;
  DISK_GEOMETRY geometry{};
  int32_t capacityClass = -1;
  const ResultCode result = device.GetCapacityClass(args[0], geometry, capacityClass);
  const auto& g = device.Geometry();
  std::printf("Cylinders          : %" PRIu64 "\n", g.cylinders);
  std::printf("Tracks Per Cylinder: %" PRIu64 "\n", g.tracksPerCylinder);
  std::printf("Sectors Per Track  : %" PRIu64 "\n", g.sectorsPerTrack);
  std::printf("Bytes Per Sector   : %" PRIu64 "\n", g.bytesPerSector);
  std::printf("Total Bytes        : %" PRIu64 "\n", g.totalBytes);
  std::printf("Capacity Class     : %d%s\n", capacityClass, capacityClass > 0 ? " GB" : "");
  const int trim = device.QueryTrimEnabled(args[0]);
  std::printf("TRIM               : %s\n",
              trim == 1 ? "enabled" : trim == 0 ? "not enabled" : "no answer");
  PrintResult("geometry", result);
  return result == Result::Pass ? 0 : 1;
}
