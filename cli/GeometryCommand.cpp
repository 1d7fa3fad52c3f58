/*
 * Implements the geometry command. It asks DiskDevice for the drive's geometry, its capacity class
 * and whether TRIM is enabled, then puts the answers into one step as aligned text lines and as
 * JSON values. RunGeometry prints that step through PrintSteps.
 */
#include <cinttypes>
#include <cstdio>

#include "cli/CliCommands.h"
#include "disklib/device/DiskDevice.h"

namespace {

std::string Line(const char* label, uint64_t value) {
  char text[64];
  // The label is padded to 19 columns, the width of "Tracks Per Cylinder", so that its colon lines
  // up with the two hand-built lines below.
  std::snprintf(text, sizeof text, "%-19s: %" PRIu64, label, value);
  return text;
}

}  // namespace

// Geometry, capacity class and TRIM property as the storage stack reports them.
CliStep GeometryStep(const std::string& path) {
  DiskDevice device;
  CliStep step{"geometry"};
  DISK_GEOMETRY geometry{};
  // The value stays -1 unless GetCapacityClass sets it. " GB" is added only for positive classes.
  int32_t capacityClass = -1;
  // Only the capacity-class call decides the step's result. The TRIM query and the geometry lines
  // never turn a pass into a failure.
  step.result = device.GetCapacityClass(path, geometry, capacityClass);
  const auto& g = device.Geometry();
  // 1 means enabled and 0 means not enabled. Any other answer is shown as "no answer" and becomes
  // JSON null.
  const int trim = device.QueryTrimEnabled(path);
  step.lines = {Line("Cylinders", g.cylinders), Line("Tracks Per Cylinder", g.tracksPerCylinder),
                Line("Sectors Per Track", g.sectorsPerTrack), Line("Bytes Per Sector", g.bytesPerSector),
                Line("Total Bytes", g.totalBytes),
                "Capacity Class     : " + std::to_string(capacityClass) + (capacityClass > 0 ? " GB" : ""),
                std::string("TRIM               : ") +
                    (trim == 1 ? "enabled" : trim == 0 ? "not enabled" : "no answer")};
  // Cylinders and total bytes go out as decimal text through CounterJson. The smaller fields stay
  // plain numbers.
  step.values = {{"cylinders", CounterJson(g.cylinders)},
                 {"tracksPerCylinder", g.tracksPerCylinder},
                 {"sectorsPerTrack", g.sectorsPerTrack},
                 {"bytesPerSector", g.bytesPerSector},
                 {"totalBytes", CounterJson(g.totalBytes)},
                 {"capacityClass", capacityClass},
                 {"trim", trim == 1 ? nlohmann::ordered_json(true) : trim == 0 ? nlohmann::ordered_json(false) : nlohmann::ordered_json(nullptr)}};
  return step;
}

int RunGeometry(const CliArgs& args) { return PrintSteps({GeometryStep(args[0])}, false); }
