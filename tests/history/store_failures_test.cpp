// A damaged, locked, full or read-only database: the caller gets a clear outcome, is told
// once, and goes on without history; a damaged file is moved aside, never deleted.
#include <fstream>
#include <iterator>

#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using StoreFailureTest = test::HistoryFolder;

const DriveKey kDrive{"QUORVAN ZR-128T3R", "QV22R0099123", 0};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Overwrite(const std::string& path, size_t offset, size_t length) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file << std::string(length, 'X');
}

struct Damage {
  const char* label;
  size_t offset;
  size_t length;
};

TEST_F(StoreFailureTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
  for (const Damage& damage : {Damage{"header", 0, 100}, Damage{"a table page", 4096, 4096}}) {
    SCOPED_TRACE(damage.label);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    {
      HistoryStore store;
      ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
      for (int i = 0; i < 200; ++i) {
        HistorySample sample = test::SampleAt(1000 + i, 30);
        sample.raw = {{"09", static_cast<uint64_t>(i)}, {"C5", 0}, {"F1", 123456789}};
        ASSERT_EQ(store.Write(kDrive, sample), HistoryOutcome::Ok);
      }
    }  // closed: the log is checkpointed into the file
    ASSERT_GT(std::filesystem::file_size(DbPath()), damage.offset + damage.length);
    Overwrite(DbPath(), damage.offset, damage.length);
    const std::string damaged = Bytes(DbPath());

    HistoryStore store;
    ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
    ASSERT_FALSE(store.CorruptCopy().empty());
    EXPECT_EQ(Bytes(store.CorruptCopy()), damaged);  // kept as it was
    const auto notice = store.TakeNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(store.CorruptCopy()), std::string::npos) << *notice;
    EXPECT_FALSE(store.TakeNotice());  // said once
    EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples"), 0);
    EXPECT_EQ(store.Write(kDrive, test::SampleAt(5000, 31)), HistoryOutcome::Ok);
    store.Close();
    EXPECT_EQ(test::IntegrityOf(DbPath()), "ok");
  }
}

TEST_F(StoreFailureTest, ALockedDatabaseLosesTheSampleAndTheNextOneGoesIn) {
  HistoryStore store;
  HistoryStore::Options options;
  options.busyTimeoutMs = 50;
  ASSERT_EQ(store.Open(DbPath(), options), HistoryOutcome::Ok);
  ASSERT_EQ(store.Write(kDrive, test::SampleAt(1000, 30)), HistoryOutcome::Ok);

  SqliteDatabase other;  // another program holding the write lock
  ASSERT_EQ(other.Open(DbPath(), false), 0);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
  EXPECT_EQ(store.Write(kDrive, test::SampleAt(1001, 31)), HistoryOutcome::Locked);
  const auto notice = store.TakeNotice();
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->find("locked"), std::string::npos) << *notice;
  EXPECT_EQ(store.Write(kDrive, test::SampleAt(1002, 32)), HistoryOutcome::Locked);
  EXPECT_FALSE(store.TakeNotice());  // a second lock is not said again

  ASSERT_EQ(other.Exec("COMMIT"), 0);
  EXPECT_EQ(store.Write(kDrive, test::SampleAt(1003, 33)), HistoryOutcome::Ok);
  EXPECT_EQ(test::CountOf(store.Database(), "SELECT count(*) FROM samples"), 2);
}

// Opened while another program holds the file: no half-made connection is left to write
// through (the tables may not be up to date); an open after the lock is gone gets through.
TEST_F(StoreFailureTest, AnOpenOfALockedFileLeavesTheStoreClosed) {
  SqliteDatabase other;
  ASSERT_EQ(other.Open(DbPath(), false), 0);
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), 0);
  HistoryStore store;
  HistoryStore::Options options;
  options.busyTimeoutMs = 50;
  EXPECT_EQ(store.Open(DbPath(), options), HistoryOutcome::Locked);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_TRUE(store.TakeNotice());

  ASSERT_EQ(other.Exec("COMMIT"), 0);
  ASSERT_EQ(store.Open(DbPath(), options), HistoryOutcome::Ok);
  EXPECT_EQ(store.Write(kDrive, test::SampleAt(1000, 30)), HistoryOutcome::Ok);
}

TEST_F(StoreFailureTest, AFullDiskEndsTheHistoryForTheRunKeepingWhatWasWritten) {
  HistoryStore store;
  HistoryStore::Options options;
  options.pageLimit = 8;
  ASSERT_EQ(store.Open(DbPath(), options), HistoryOutcome::Ok);
  HistorySample sample = test::SampleAt(1000, 30);
  sample.raw.assign(40, RawField{"AA", 1234567890123});
  HistoryOutcome outcome = HistoryOutcome::Ok;
  int written = 0;
  for (; written < 1000 && outcome == HistoryOutcome::Ok; ++written) {
    sample.utc += 1;
    outcome = store.Write(kDrive, sample);
  }
  ASSERT_EQ(outcome, HistoryOutcome::Full) << "after " << written << " samples";
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(store.Write(kDrive, sample), HistoryOutcome::Unavailable);
  const auto notice = store.TakeNotice();
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->find("full"), std::string::npos) << *notice;
  EXPECT_EQ(test::IntegrityOf(DbPath()), "ok");
  SqliteDatabase db;
  ASSERT_EQ(db.Open(DbPath(), true), 0);
  EXPECT_EQ(test::CountOf(db, "SELECT count(*) FROM samples"), written - 1);
}

#ifndef _WIN32
TEST_F(StoreFailureTest, AReadOnlyFolderIsSaidAndLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files and folders";
  {
    HistoryStore store;
    ASSERT_EQ(store.Open(DbPath()), HistoryOutcome::Ok);
    ASSERT_EQ(store.Write(kDrive, test::SampleAt(1000, 30)), HistoryOutcome::Ok);
  }
  chmod(DbPath().c_str(), 0444);
  chmod(folder_.c_str(), 0555);
  HistoryStore store;
  EXPECT_EQ(store.Open(DbPath()), HistoryOutcome::ReadOnly);
  EXPECT_TRUE(store.TakeNotice());
  chmod(folder_.c_str(), 0755);
}
#endif

}  // namespace
