#include "history/StatusSample.h"

#include <algorithm>

#include "history/DriveSamples.h"

namespace {

// An attribute's raw value as a count; empty when the drive has no such attribute.
std::optional<int64_t> RawCount(const std::vector<_SMART_ATTRIBUTE_DATA>& attributes, uint8_t id) {
  const int64_t raw = RawValueOf(FindAttribute(attributes, id));
  if (raw < 0) return std::nullopt;
  return raw;
}

constexpr uint8_t kPowerOnHours = 0x09, kReallocated = 0x05, kPending = 0xC5;

}  // namespace

HistorySample SampleOfStatus(const DriveStatus& status, int64_t utc) {
  if (status.path == StatusPath::Nvme && status.healthLogRead)
    return NvmeSampleOf(status.healthLog, utc);
  HistorySample sample;
  sample.utc = utc;
  if (status.path == StatusPath::None) return sample;
  if (status.temperatureRead) sample[Measure::Temperature] = status.celsius;
  // A wear count may take the life below 0 and a reserve above 100: the history keeps the
  // percentage the gauge can show. The grey gauge at its end has no reading behind it.
  if (status.lifeSource != LifeSource::None && status.lifeSource != LifeSource::GaugeAtEnd)
    sample[Measure::Life] = std::clamp(status.remainingLife, 0, 100);
  if (status.attributesRead) {
    sample[Measure::PowerOnHours] = RawCount(status.attributes, kPowerOnHours);
    sample[Measure::Reallocated] = RawCount(status.attributes, kReallocated);
    sample[Measure::Pending] = RawCount(status.attributes, kPending);
    sample.raw = RawFieldsOfSmart(status.attributes);
  }
  return sample;
}

AlertReading ReadingOfStatus(const _HARD_DRIVE& drive, const DriveStatus& status, int64_t utc,
                             int redCelsius) {
  AlertReading reading;
  reading.drive = DriveKeyOf(drive, 0);
  reading.title = reading.drive.model + " (" + reading.drive.serial + ")";
  reading.sample = SampleOfStatus(status, utc);
  reading.redTemperature = status.hotThresholdRead ? status.hotCelsius : redCelsius;
  if (status.path == StatusPath::Nvme && status.healthLogRead)
    reading.spareThreshold = status.healthLog.spareThreshold;
  return reading;
}
