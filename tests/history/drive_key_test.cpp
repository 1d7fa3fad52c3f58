// A drive is known by model and serial number: its samples stay together when it comes back
// under another path, and a sample of an NVMe drive carries its whole health log.
#include <string>

#include "history/DriveSamples.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "platform/sim/Machine.h"
#include "tests/history/HistoryFixture.h"
#include "tests/native/ScanFixture.h"

namespace {

using DriveKeyTest = test::HistoryFolder;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The drive at \\.\PhysicalDriveN; fails the test when there is none.
const _HARD_DRIVE& DriveAt(const std::vector<_HARD_DRIVE>& drives, const std::string& path) {
  for (const auto& drive : drives)
    if (drive.PhysicalDrivePath == path) return drive;
  ADD_FAILURE() << "no drive at " << path;
  static const _HARD_DRIVE kNone;
  return kNone;
}

TEST_F(DriveKeyTest, ADriveUnderAnotherPathKeepsItsHistory) {
  const std::string demo = *sim::EmbeddedMachine("demo");
  // The first start: the USB enclosure's drive is PhysicalDrive3. The next start: the same
  // drive on another port is PhysicalDrive7.
  const auto before = test::ScanMachine(demo);
  const _HARD_DRIVE& first = DriveAt(before, R"(\\.\PhysicalDrive3)");
  const DriveKey firstKey = DriveKeyOf(first, 0);
  const auto after =
      test::ScanMachine(Replaced(demo, R"("\\\\.\\PhysicalDrive3")", R"("\\\\.\\PhysicalDrive7")"));

  const DriveKey secondKey = DriveKeyOf(DriveAt(after, R"(\\.\PhysicalDrive7)"), 0);
  EXPECT_EQ(secondKey, firstKey);
  EXPECT_EQ(firstKey.serial, "QV22R0099123");

  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(firstKey, test::SampleAt(1000, 30)), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(secondKey, test::SampleAt(2000, 31)), HistoryOutcome::Ok);
  // Another drive of the same machine is a history of its own.
  const DriveKey other = DriveKeyOf(DriveAt(after, R"(\\.\PhysicalDrive0)"), 0);
  ASSERT_EQ(store.Write(other, test::SampleAt(2000, 40)), HistoryOutcome::Ok);
  std::vector<HistoryRow> rows;
  ASSERT_EQ(QueryHistory(store.Database(), {"qv22r0099123", INT64_MIN}, rows), HistoryOutcome::Ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].drive, firstKey);
  EXPECT_EQ(rows[1].drive, firstKey);
}

TEST(NvmeSampleTest, EveryHealthLogFieldIsKept) {
  _NVME_HEALTH health;
  health.criticalWarning = 0x04;
  health.temperatureKelvin = 318;
  health.availableSpare = 7;
  health.spareThreshold = 10;
  health.percentageUsed = 103;  // past its rated life
  health.dataUnitsWritten.low = 2;
  health.mediaErrors.low = 5;
  health.powerOnHours.low = 1234;
  health.unsafeShutdowns.high = 1;  // past 2^64: kept at the largest value
  health.sensorKelvin[1] = 320;
  const HistorySample sample = NvmeSampleOf(health, 99);
  EXPECT_EQ(sample.utc, 99);
  EXPECT_EQ(sample[Measure::Temperature], 45);
  EXPECT_EQ(sample[Measure::Life], 0);
  EXPECT_EQ(sample[Measure::HostBytesWritten], 2 * 512000);
  EXPECT_EQ(sample[Measure::MediaErrors], 5);
  EXPECT_EQ(sample[Measure::CriticalWarning], 4);
  EXPECT_EQ(sample[Measure::AvailableSpare], 7);
  EXPECT_FALSE(sample[Measure::Reallocated]);  // an ATA count: not in the health log
  const auto raw = [&](const std::string& name) -> int64_t {
    for (const auto& field : sample.raw)
      if (field.name == name) return static_cast<int64_t>(field.value);
    return -1;
  };
  EXPECT_EQ(raw("spare_threshold"), 10);
  EXPECT_EQ(raw("percentage_used"), 103);
  EXPECT_EQ(raw("unsafe_shutdowns"), INT64_MAX);
  EXPECT_EQ(raw("sensor2_kelvin"), 320);
  EXPECT_EQ(raw("sensor1_kelvin"), -1);  // absent sensor
}

}  // namespace
