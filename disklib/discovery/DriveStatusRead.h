// The status of one drive as the dashboard shows it, read in one go and returned as a plain
// record: capacity, free space, link speed, remaining life, temperature, and the pages they
// came from, each with whether it was read. It touches no window and only reads the drive
// record it is given, so it may run on any thread on a copy of that record.
#pragma once

#include <cstdint>
#include <vector>

#include "disklib/device/CommandLog.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/Identify.h"
#include "disklib/device/NvmeRecords.h"
#include "disklib/device/SmartAttribute.h"
#include "disklib/discovery/HardDrive.h"

// Where the remaining life came from.
enum class LifeSource {
  None,        // nothing to show: the gauge is grey and has no needle
  Reserve,     // the maker's reserved-space read
  WearCount,   // attribute AD, for the families that use it when the reserve fails
  GaugeAtEnd,  // neither: the grey gauge with the needle at its end (life 0)
  HealthLog,   // an NVMe drive's percentage used
};

// Which way the drive was read.
enum class StatusPath {
  None,  // not one of the families whose status is read: no command was sent
  Ata,   // identify, free space, hardware model, link, reserve, attributes
  Nvme,  // free space and the health log
};

struct DriveStatus {
  StatusPath path = StatusPath::None;

  bool capacityRead = false;
  double capacityGB = 0;  // binary gigabytes; 0 when not read

  bool freeBytesRead = false;
  uint64_t freeBytes = 0;  // of the drive's volumes together

  bool linkSpeedRead = false;  // read, or taken as 6 Gb/s by a family that falls back
  double linkSpeedGbps = 0;

  LifeSource lifeSource = LifeSource::None;
  int remainingLife = 0;  // percent; a wear count may take it below 0, a reserve above 100

  bool temperatureRead = false;
  int celsius = 0;

  bool hotThresholdRead = false;  // the drive's own warning temperature (NVMe)
  int hotCelsius = 0;

  bool identifyRead = false;  // `identify` is the refreshed page; otherwise as given (or as
  _IDENTIFY identify;         // a failed identify left it)

  bool attributesRead = false;  // empty when not read
  std::vector<_SMART_ATTRIBUTE_DATA> attributes;

  bool healthLogRead = false;
  _NVME_HEALTH healthLog;

  // The life is low (below 20 %), or an NVMe drive says its spare is used up or it turned
  // read-only: the user is to be told.
  bool warnWorn = false;
};

// 1.5, 3 or 6 Gb/s for generations 1 to 3; 0 for anything else.
double LinkSpeedOfGeneration(uint32_t generation);

// Reads the status of `drive` through `device`, logging to `log`. `pcie`: the drive sits
// behind a PCIe bridge, so no SATA link speed is asked for.
DriveStatus ReadDriveStatus(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                            bool pcie);
