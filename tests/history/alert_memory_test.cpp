// What the drive alerts remember is kept in the history database, so that a restarted
// program neither raises again an alert of the same hour nor forgets a drive it has seen;
// a database an older program left (version 2) gains the table and keeps its samples.
#include <functional>

#include "history/AlertMonitor.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"

namespace {

using AlertMemoryTest = test::HistoryFolder;

const DriveKey kDrive{"QUORVAN ZR-128T3R", "QV22R0099123", 0};
const DriveKey kOther{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
constexpr int64_t kT0 = 1'800'000'000;

AlertReading Reading(int64_t utc, Measure measure, int64_t value) {
  AlertReading reading;
  reading.drive = kDrive;
  reading.title = "QUORVAN ZR-128T3R (QV22R0099123)";
  reading.sample.utc = utc;
  reading.sample[measure] = value;
  return reading;
}

std::vector<uint32_t> Ids(const std::vector<DriveAlert>& alerts) {
  std::vector<uint32_t> ids;
  for (const auto& alert : alerts) ids.push_back(alert.eventId);
  return ids;
}

TEST_F(AlertMemoryTest, ARestartKeepsWhatTheAlertsWereTold) {
  struct Case {
    const char* label;
    std::function<void(AlertMonitor&)> before;  // the first run
    std::function<std::vector<DriveAlert>(AlertMonitor&)> after;  // the next run
    std::vector<uint32_t> remembered;  // what the next run raises with the memory
    std::vector<uint32_t> forgotten;   // and without it
  };
  const Case cases[] = {
      {"low life raised 10 minutes before the restart is not raised again",
       [](AlertMonitor& m) { m.Observe(Reading(kT0, Measure::Life, 15)); },
       [](AlertMonitor& m) { return m.Observe(Reading(kT0 + 600, Measure::Life, 15)); },
       {},
       {1001}},
      {"low life raised and cleared: falling again within the hour stays silent",
       [](AlertMonitor& m) {
         m.Observe(Reading(kT0, Measure::Life, 15));
         m.Observe(Reading(kT0 + 60, Measure::Life, 25));
       },
       [](AlertMonitor& m) { return m.Observe(Reading(kT0 + 600, Measure::Life, 15)); },
       {},
       {1001}},
      {"... and after its hour it is told",
       [](AlertMonitor& m) {
         m.Observe(Reading(kT0, Measure::Life, 15));
         m.Observe(Reading(kT0 + 60, Measure::Life, 25));
       },
       [](AlertMonitor& m) { return m.Observe(Reading(kT0 + 3600, Measure::Life, 15)); },
       {1001},
       {1001}},
      {"a count that rose while the program was off",
       [](AlertMonitor& m) { m.Observe(Reading(kT0, Measure::Reallocated, 3)); },
       [](AlertMonitor& m) { return m.Observe(Reading(kT0 + 7200, Measure::Reallocated, 5)); },
       {1007},
       {}},
      {"a drive seen in the last run and gone at this start",
       [](AlertMonitor& m) { m.Observe(Reading(kT0, Measure::Life, 90)); },
       [](AlertMonitor& m) { return m.ObservePresent(kT0 + 600, {kOther}); },
       {1009},
       {}},
      {"a drive told missing in the last run is not told again",
       [](AlertMonitor& m) {
         m.Observe(Reading(kT0, Measure::Life, 90));
         m.ObservePresent(kT0 + 60, {kOther});
       },
       [](AlertMonitor& m) { return m.ObservePresent(kT0 + 600, {kOther}); },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(DbPath().c_str());
    {
      HistoryStore store;
      ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
      AlertMonitor first;
      c.before(first);
      ASSERT_EQ(store.SaveAlerts(first.Memory()), HistoryOutcome::Ok);
    }
    HistoryStore store;
    ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
    std::vector<AlertMemory> memory;
    ASSERT_EQ(store.LoadAlerts(memory), HistoryOutcome::Ok);
    AlertMonitor next, fresh;
    next.Remember(memory);
    EXPECT_EQ(Ids(c.after(next)), c.remembered);
    EXPECT_EQ(Ids(c.after(fresh)), c.forgotten);
  }
}

TEST_F(AlertMemoryTest, TheMemoryIsReplacedWholeAndReadBackAsSaved) {
  AlertMonitor monitor;
  monitor.Observe(Reading(kT0, Measure::Life, 15));
  monitor.Observe(Reading(kT0, Measure::MediaErrors, 4));
  const std::vector<AlertMemory> saved = monitor.Memory();
  ASSERT_EQ(saved.size(), 3u);  // life below 20, the media errors' base, the drive seen

  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  ASSERT_EQ(store.SaveAlerts({{kOther, "other", AlertKind::PendingRose, false, kT0, 9}}),
            HistoryOutcome::Ok);
  ASSERT_EQ(store.SaveAlerts(saved), HistoryOutcome::Ok);
  // A kind a newer program added is left out, not mistaken for another.
  ASSERT_EQ(store.Database().Exec("INSERT INTO alerts VALUES('M', 'S', 0, 'future-kind', 't', "
                                  "1, 5, NULL)"),
            0);
  std::vector<AlertMemory> loaded;
  ASSERT_EQ(store.LoadAlerts(loaded), HistoryOutcome::Ok);
  EXPECT_EQ(loaded, saved);
}

TEST_F(AlertMemoryTest, Version2GainsTheAlertsTableKeepingItsSamples) {
  {
    SqliteDatabase db;
    ASSERT_EQ(db.Open(DbPath(), false), 0);
    ASSERT_EQ(MigrateHistory(db, 2), SchemaResult::Ready);
    ASSERT_EQ(db.Exec("INSERT INTO drives(id, model, serial, namespace) VALUES(4, "
                      "'QUORVAN ZR-128T3R', 'QV22R0099123', 0);"
                      "INSERT INTO samples(drive, utc, life) VALUES(4, 1000, 40);"),
              0)
        << db.LastError();
  }
  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  EXPECT_EQ(HistorySchemaVersionOf(store.Database()), 3);
  std::vector<AlertMemory> memory;
  ASSERT_EQ(store.LoadAlerts(memory), HistoryOutcome::Ok);
  EXPECT_TRUE(memory.empty());
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(2000, 35)), HistoryOutcome::Ok);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples WHERE drive = 4"), 2);
  ASSERT_EQ(store.SaveAlerts({{kDrive, "t", AlertKind::LifeBelow20, true, 1500, std::nullopt}}),
            HistoryOutcome::Ok);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM alerts"), 1);
}

}  // namespace
