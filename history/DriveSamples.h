// From the disk library's records to the history's: a drive's key, an NVMe drive's sample
// from its health log, an ATA drive's raw attribute values.
#pragma once

#include <cstdint>
#include <vector>

#include "disklib/device/NvmeRecords.h"
#include "disklib/device/SmartAttribute.h"
#include "disklib/discovery/HardDrive.h"
#include "history/HistoryRecords.h"

// Model and serial number as the drive reports them (blanks trimmed), never its path;
// `nvmeNamespace` is the namespace ID of an NVMe disk (0 for any other disk).
DriveKey DriveKeyOf(const _HARD_DRIVE& drive, uint32_t nvmeNamespace);
// Every value of the health log: the named ones and each field as a raw value.
HistorySample NvmeSampleOf(const _NVME_HEALTH& health, int64_t utc);
// The raw value of each attribute, by its ID in two hex digits ("C5").
std::vector<RawField> RawFieldsOfSmart(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes);
