#include "disklib/discovery/DriveStatusRead.h"

#include <algorithm>

#include "disklib/device/ResultCodes.h"
#include "disklib/device/VendorUnique.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/ModelFamilies.h"

namespace {

// Decimal gigabytes of the identify data in binary gigabytes (10^9 / 2^30).
constexpr double kBinaryGigabytesPerDecimal = 0.931322574615478515625;
constexpr int kWornLife = 20;  // below this the user is warned

void ReadFreeSpace(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                   DriveStatus& status) {
  status.freeBytesRead =
      device.LogFreeSpace(log, drive.VolumeRoots, status.freeBytes) == Result::Pass;
  if (!status.freeBytesRead) status.freeBytes = 0;
}

void ReadNvmeStatus(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                    DriveStatus& status) {
  // The namespace's size as the storage stack reports it.
  status.capacityGB = static_cast<double>(drive.CapacityBytes) / 1073741824.0;
  status.capacityRead = status.capacityGB > 0;
  ReadFreeSpace(device, log, drive, status);
  if (device.NvmeHealthLog(drive.DevicePath, log, status.healthLog) != Result::Pass) {
    status.healthLog = _NVME_HEALTH{};
    return;
  }
  status.healthLogRead = true;
  const _NVME_HEALTH& health = status.healthLog;
  if (drive.Nvme.warningTemperatureKelvin != 0) {
    status.hotThresholdRead = true;
    status.hotCelsius = NvmeCelsius(drive.Nvme.warningTemperatureKelvin);
  }
  // 0 K is the log's "no reading"; anything from 1 K up is one, below 0 °C too.
  status.temperatureRead = health.temperatureKelvin != 0;
  if (status.temperatureRead) status.celsius = NvmeCelsius(health.temperatureKelvin);
  // Percentage used may pass 100 (the drive outlived its rated endurance).
  status.lifeSource = LifeSource::HealthLog;
  status.remainingLife = std::clamp(100 - static_cast<int>(health.percentageUsed), 0, 100);
  const bool spareOrReadOnly =
      (health.criticalWarning & (NvmeWarning::SpareBelowThreshold | NvmeWarning::ReadOnly)) != 0;
  status.warnWorn = status.remainingLife < kWornLife || spareOrReadOnly;
}

void ReadAtaStatus(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& given, bool pcie,
                   DriveStatus& status) {
  // The route writes the returned task file into the record it points at: a copy of ours.
  _HARD_DRIVE drive = given;
  _COMMAND_ROUTE route = RouteForDrive(drive);

  // Whether any command reached the drive: one that does not open costs every further
  // command its open retries.
  bool answered = false;
  status.identify = drive.Identify;
  if (device.Identify(drive.DevicePath, log, route, status.identify) == Result::Pass) {
    answered = true;
    status.identifyRead = true;
    status.capacityRead = true;
    status.capacityGB = status.identify.capacityGB * kBinaryGigabytesPerDecimal;
  }
  ReadFreeSpace(device, log, drive, status);

  _HARDWARE_MODEL hardware;
  if (device.GetHardwareModel(drive.DevicePath, log, route, hardware) == Result::Pass)
    answered = true;

  // The families are those of the refreshed identify data.
  const ModelAnswers answers = AnswersForModel(status.identify.model);
  if (!pcie && drive.BusName != "USB") {
    uint32_t generation = 0;
    if (device.ReadSataSpeed(drive.DevicePath, log, route, generation) == Result::Pass) {
      answered = true;
      status.linkSpeedGbps = LinkSpeedOfGeneration(generation);
      status.linkSpeedRead = status.linkSpeedGbps > 0;
    } else if (answers.linkFallback) {
      status.linkSpeedGbps = 6.0;
      status.linkSpeedRead = true;
    }
  }

  uint32_t reserved = 0;
  const bool reservedRead =
      device.GetAvailableReservedSpace(drive.DevicePath, log, route, reserved) == Result::Pass;
  answered = answered || reservedRead;

  // The attributes give the temperature and, where the reserved space fails, the wear count:
  // read once, only from a drive that answered, and used only when the read passed.
  if (answered)
    status.attributesRead = device.GetSmartAttributeData(drive.DevicePath, log,
                                                         hardware.hardwareCode, -1, 13,
                                                         status.attributes, route) == Result::Pass;
  if (!status.attributesRead) status.attributes.clear();
  const int64_t celsius = RawValueOf(FindAttribute(status.attributes, 0xC2));
  status.temperatureRead = celsius >= 0;
  if (status.temperatureRead) status.celsius = static_cast<int>(celsius & 0xFF);

  if (reservedRead) {
    status.lifeSource = LifeSource::Reserve;
    status.remainingLife = static_cast<int>(reserved);
  } else if (answers.attributeHealth) {
    // No wear count, or one the drive marks as having no value: nothing to show rather than
    // a made-up life.
    const int64_t wearCount = RawValueOf(FindAttribute(status.attributes, 0xAD));
    if (wearCount >= 0) {
      status.lifeSource = LifeSource::WearCount;
      status.remainingLife = RemainingLifeFromWearCount(wearCount);
    }
  } else {
    status.lifeSource = LifeSource::GaugeAtEnd;
  }
  status.warnWorn = (status.lifeSource == LifeSource::Reserve ||
                     status.lifeSource == LifeSource::WearCount) &&
                    status.remainingLife < kWornLife;
}

}  // namespace

double LinkSpeedOfGeneration(uint32_t generation) {
  switch (generation) {
    case 1: return 1.5;
    case 2: return 3.0;
    case 3: return 6.0;
    default: return 0;
  }
}

DriveStatus ReadDriveStatus(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                            bool pcie) {
  DriveStatus status;
  const ModelAnswers answers = AnswersForModel(drive.Identify.model);
  if (drive.BusName == "NVMe" && answers.makers) {
    status.path = StatusPath::Nvme;
    ReadNvmeStatus(device, log, drive, status);
  } else if (answers.readsStatus) {
    status.path = StatusPath::Ata;
    ReadAtaStatus(device, log, drive, pcie, status);
  } else {
    status.identify = drive.Identify;
  }
  return status;
}
