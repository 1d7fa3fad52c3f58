// The history's sample and the alerts' reading of what a status refresh read
// (ReadDriveStatus): the figures the dashboard shows and the raw values of the S.M.A.R.T.
// attributes or the health log it read on the way. No drive command beyond the refresh's.
#pragma once

#include <cstdint>

#include "disklib/discovery/DriveStatusRead.h"
#include "disklib/discovery/HardDrive.h"
#include "history/AlertMonitor.h"
#include "history/HistoryRecords.h"

// The sample at `utc`; a status read by no path (a drive whose status is not read) gives a
// sample without values.
HistorySample SampleOfStatus(const DriveStatus& status, int64_t utc);
// The alerts' reading of the drive: its key (model and serial number, never its path), its
// title, the sample and its limits; `redCelsius` is the temperature the dashboard paints red
// when the drive reports no warning temperature of its own.
AlertReading ReadingOfStatus(const _HARD_DRIVE& drive, const DriveStatus& status, int64_t utc,
                             int redCelsius);
