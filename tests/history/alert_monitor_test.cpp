// The drive alerts' rules on a clock of the test's own: each kind raised, the hour of
// silence per drive and kind, recovery entries, and the Event Log entries of the simulated
// machine.
#include <gtest/gtest.h>

#include "disklib/device/NvmeRecords.h"
#include "history/AlertEventLog.h"
#include "history/AlertMonitor.h"
#include "history/DriveSamples.h"
#include "platform/sim/Machine.h"

namespace {

const DriveKey kDrive{"QUORVAN ZR-128T3R", "QV22R0099123", 0};
const DriveKey kNvme{"QUORVAN NV-1T", "QN0001", 1};
constexpr int64_t kT0 = 1'800'000'000;

AlertReading Reading(const DriveKey& drive, int64_t utc, Measure measure, int64_t value) {
  AlertReading reading;
  reading.drive = drive;
  reading.title = drive.model + " " + drive.serial;
  reading.sample.utc = utc;
  reading.sample[measure] = value;
  reading.redTemperature = 70;
  reading.spareThreshold = 10;
  return reading;
}

// "1001" for a raised life-below-20, "r2001" for its recovery: what a run of readings told.
std::string Told(const std::vector<DriveAlert>& alerts) {
  std::string text;
  for (const auto& alert : alerts) {
    if (!text.empty()) text += ' ';
    text += (alert.recovered ? "r" : "") + std::to_string(alert.eventId);
  }
  return text;
}

struct Step {
  int64_t seconds;  // after kT0
  int64_t value;
  const char* told;  // the alerts of this reading
};

struct RuleCase {
  const char* label;
  Measure measure;
  std::vector<Step> steps;
};

TEST(AlertMonitorTest, EachRuleRaisesRecoversAndKeepsItsHourOfSilence) {
  const RuleCase cases[] = {
      {"life below 20 and 10",
       Measure::Life,
       {{0, 25, ""}, {60, 19, "1001"}, {120, 18, ""}, {180, 9, "1002"}, {240, 8, ""}}},
      {"life first seen below 10 is told once", Measure::Life, {{0, 5, "1002"}, {60, 4, ""}}},
      {"life back above: recovery; falling again within the hour: silent, after it: told",
       Measure::Life,
       {{0, 19, "1001"}, {60, 21, "r2001"}, {120, 19, ""}, {3599, 19, ""}, {3600, 19, "1001"}}},
      {"temperature red for 5 minutes",
       Measure::Temperature,
       {{0, 70, ""},
        {200, 72, ""},
        {299, 71, ""},
        {300, 71, "1003"},
        {400, 65, "r2003"},
        {500, 75, ""},
        {900, 75, ""},
        {3899, 75, ""},
        {3900, 75, "1003"}}},
      {"temperature dipping below red starts the 5 minutes again",
       Measure::Temperature,
       {{0, 70, ""}, {200, 69, ""}, {250, 70, ""}, {500, 70, ""}, {550, 70, "1003"}}},
      {"media errors rising, at most once an hour",
       Measure::MediaErrors,
       {{0, 0, ""}, {60, 0, ""}, {120, 2, "1006"}, {180, 5, ""}, {3720, 5, "1006"}, {3780, 5, ""}}},
      {"reallocated sectors rising", Measure::Reallocated, {{0, 3, ""}, {60, 4, "1007"}}},
      {"pending sectors rising, and falling without an entry",
       Measure::Pending,
       {{0, 1, ""}, {60, 2, "1008"}, {120, 0, ""}, {3700, 1, "1008"}}},
      {"spare below its threshold",
       Measure::AvailableSpare,
       {{0, 12, ""}, {60, 9, "1005"}, {120, 10, "r2005"}}},
  };
  for (const RuleCase& rule : cases) {
    SCOPED_TRACE(rule.label);
    AlertMonitor monitor;
    for (const Step& step : rule.steps) {
      SCOPED_TRACE("at +" + std::to_string(step.seconds) + " s, value " +
                   std::to_string(step.value));
      EXPECT_EQ(
          Told(monitor.Observe(Reading(kDrive, kT0 + step.seconds, rule.measure, step.value))),
          step.told);
    }
  }
}

TEST(AlertMonitorTest, NvmeCriticalWarningFromTheHealthLog) {
  _NVME_HEALTH health;
  health.temperatureKelvin = 313;
  health.availableSpare = 100;
  health.spareThreshold = 10;
  AlertMonitor monitor;
  const auto read = [&](int64_t seconds) {
    AlertReading reading;
    reading.drive = kNvme;
    reading.title = "QUORVAN NV-1T QN0001";
    reading.sample = NvmeSampleOf(health, kT0 + seconds);
    reading.spareThreshold = health.spareThreshold;
    return monitor.Observe(reading);
  };
  EXPECT_EQ(Told(read(0)), "");
  health.criticalWarning = NvmeWarning::ReliabilityDegraded;
  auto alerts = read(60);
  ASSERT_EQ(Told(alerts), "1004");
  EXPECT_EQ(alerts[0].severity, AlertSeverity::Error);
  EXPECT_EQ(alerts[0].value, 0x04);
  EXPECT_EQ(alerts[0].text, "QUORVAN NV-1T QN0001: NVMe critical warning 0x04.");
  EXPECT_EQ(Told(read(120)), "");  // the same bit: nothing new
  // Another bit is news, but within the hour it waits; after it, told with both bits.
  health.criticalWarning |= NvmeWarning::ReadOnly;
  EXPECT_EQ(Told(read(180)), "");
  alerts = read(3700);
  ASSERT_EQ(Told(alerts), "1004");
  EXPECT_EQ(alerts[0].value, 0x0C);
  health.criticalWarning = 0;
  alerts = read(3800);
  ASSERT_EQ(Told(alerts), "r2004");
  EXPECT_EQ(alerts[0].severity, AlertSeverity::Information);
}

TEST(AlertMonitorTest, ADriveThatDisappearsAndComesBack) {
  AlertMonitor monitor;
  monitor.Observe(Reading(kDrive, kT0, Measure::Life, 90));
  monitor.Observe(Reading(kNvme, kT0, Measure::Life, 90));
  EXPECT_EQ(Told(monitor.ObservePresent(kT0 + 10, {kDrive, kNvme})), "");
  const auto gone = monitor.ObservePresent(kT0 + 20, {kNvme});
  ASSERT_EQ(Told(gone), "1009");
  EXPECT_EQ(gone[0].drive, kDrive);
  EXPECT_EQ(gone[0].text, "QUORVAN ZR-128T3R QV22R0099123: the drive is no longer present.");
  EXPECT_EQ(Told(monitor.ObservePresent(kT0 + 30, {kNvme})), "");
  EXPECT_EQ(Told(monitor.ObservePresent(kT0 + 40, {kNvme, kDrive})), "r2009");
  // Pulled out again within the hour: silent; still gone after it: told.
  EXPECT_EQ(Told(monitor.ObservePresent(kT0 + 50, {kNvme})), "");
  EXPECT_EQ(Told(monitor.ObservePresent(kT0 + 3620, {kNvme})), "1009");
}

TEST(AlertMonitorTest, EachDriveAndKindHasItsOwnHour) {
  AlertMonitor monitor;
  EXPECT_EQ(Told(monitor.Observe(Reading(kDrive, kT0, Measure::Life, 15))), "1001");
  EXPECT_EQ(Told(monitor.Observe(Reading(kNvme, kT0 + 1, Measure::Life, 15))), "1001");
  AlertReading both = Reading(kDrive, kT0 + 2, Measure::Life, 15);
  both.sample[Measure::AvailableSpare] = 5;
  EXPECT_EQ(Told(monitor.Observe(both)), "1005");
}

TEST(AlertEventLogTest, AlertsReachTheSimulatedEventLog) {
  sim::LoadMachine("demo");
  AlertMonitor monitor;
  AlertEventLog log;
  for (const auto& alert : monitor.Observe(Reading(kDrive, kT0, Measure::Life, 15)))
    ASSERT_TRUE(log.Report(alert));
  for (const auto& alert : monitor.Observe(Reading(kDrive, kT0 + 60, Measure::Life, 30)))
    ASSERT_TRUE(log.Report(alert));
  const auto& entries = sim::Current().system.eventLog;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, "Kestrel");
  EXPECT_EQ(entries[0].eventId, 1001u);
  EXPECT_EQ(entries[0].type, EVENTLOG_WARNING_TYPE);
  ASSERT_EQ(entries[0].strings.size(), 1u);
  EXPECT_EQ(entries[0].strings[0],
            "QUORVAN ZR-128T3R QV22R0099123: remaining life is 15 %, below 20 %.");
  EXPECT_EQ(entries[1].eventId, 2001u);
  EXPECT_EQ(entries[1].type, EVENTLOG_INFORMATION_TYPE);
}

TEST(AlertEventLogTest, TheSimulatedEventLogRefusesWhatWindowsRefuses) {
  sim::LoadMachine("demo");
  LPCSTR strings[] = {"text"};
  os::SetLastError(0xdeadbeef);
  EXPECT_FALSE(os::ReportEventA(reinterpret_cast<HANDLE>(0x1234), EVENTLOG_WARNING_TYPE, 0, 1001,
                                nullptr, 1, 0, strings, nullptr));
  EXPECT_EQ(os::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE source = os::RegisterEventSourceA(nullptr, "Kestrel");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(os::DeregisterEventSource(source));
  EXPECT_FALSE(os::DeregisterEventSource(source));  // closed already
  EXPECT_TRUE(sim::Current().system.eventLog.empty());
}

}  // namespace
