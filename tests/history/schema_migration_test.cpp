// A database left at schema version 1 is brought up to the current version on open,
// keeping its drives and samples.
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"

namespace {

using MigrationTest = test::HistoryFolder;

// A version-1 database as the first program wrote it: one drive, two samples.
void MakeVersion1(const std::string& path) {
  SqliteDatabase db;
  ASSERT_EQ(db.Open(path, false), 0);
  ASSERT_EQ(MigrateHistory(db, 1), SchemaResult::Ready);
  ASSERT_EQ(HistorySchemaVersionOf(db), 1);
  ASSERT_EQ(
      db.Exec(
          "INSERT INTO drives(id, model, serial) VALUES(7, 'QUORVAN ZR-256T3A', 'QV23A0456781');"
          "INSERT INTO samples(drive, utc, temperature, life, raw) VALUES(7, 1000, 35, 99, "
          "'09=120');"
          "INSERT INTO samples(drive, utc, temperature, life, raw) VALUES(7, 2000, 36, 98, "
          "'09=121');"),
      0)
      << db.LastError();
}

TEST_F(MigrationTest, Version1IsBroughtUpKeepingItsDrivesAndSamples) {
  MakeVersion1(DbPath());
  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  EXPECT_EQ(HistorySchemaVersionOf(store.Database()), kHistorySchemaVersion);

  // The old drive keeps its row (namespace 0); a new sample of it joins the old ones, and
  // an NVMe namespace of the same model and serial is a drive of its own.
  const DriveKey old{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
  ASSERT_EQ(store.Write(old, test::SampleAt(3000, 37)), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write({old.model, old.serial, 2}, test::SampleAt(3000, 50)), HistoryOutcome::Ok);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples WHERE drive = 7"), 3);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM drives"), 2);

  std::vector<HistoryRow> rows;
  ASSERT_EQ(QueryHistory(store.Database(), {"QV23A0456781", 1500}, rows), HistoryOutcome::Ok);
  ASSERT_EQ(rows.size(), 3u);  // the sample at 1000 is before --since
  EXPECT_EQ(rows[0].drive, old);
  EXPECT_EQ(rows[0].utc, 2000);
  EXPECT_EQ(rows[0].last[static_cast<size_t>(Measure::Life)], 98);
  EXPECT_EQ(rows[0].raw, (std::vector<RawField>{{"09", 121}}));
  EXPECT_EQ(rows[1].utc, 3000);
  EXPECT_EQ(rows[2].drive.nvmeNamespace, 2u);
}

TEST_F(MigrationTest, ANewerDatabaseIsLeftAlone) {
  {
    SqliteDatabase db;
    ASSERT_EQ(db.Open(DbPath(), false), 0);
    ASSERT_EQ(db.Exec("PRAGMA user_version = 99"), 0);
  }
  HistoryStore store;
  EXPECT_EQ(store.Open(DbPath()), HistoryOutcome::Newer);
  EXPECT_FALSE(store.IsOpen());
  SqliteDatabase db;
  ASSERT_EQ(db.Open(DbPath(), true), 0);
  EXPECT_EQ(HistorySchemaVersionOf(db), 99);
}

TEST_F(MigrationTest, AFreshDatabaseIsMadeAtTheCurrentVersion) {
  HistoryStore store;
  ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
  EXPECT_EQ(HistorySchemaVersionOf(store.Database()), kHistorySchemaVersion);
  SqliteStatement mode(store.Database(), "PRAGMA journal_mode");
  ASSERT_EQ(mode.Step(), 100);
  EXPECT_EQ(mode.Text(0), "wal");
}

}  // namespace
