// A folder of its own for each history test (removed afterwards), and small samples.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "history/HistoryRecords.h"
#include "history/HistorySchema.h"
#include "history/Sqlite.h"

namespace test {

inline unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

class HistoryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Per test and process: the native and sanitizer builds may run the same test at once.
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("kestrel-history-") + info->test_suite_name() + "-" + info->name() +
               "-" + std::to_string(ProcessId()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string DbPath() const { return PathOf("history.db"); }

  std::filesystem::path folder_;
};

inline HistorySample SampleAt(int64_t utc, int64_t temperature) {
  HistorySample sample;
  sample.utc = utc;
  sample[Measure::Temperature] = temperature;
  return sample;
}

// PRAGMA integrity_check's first line.
inline std::string IntegrityOf(const std::string& path) {
  SqliteDatabase db;
  if (db.Open(path, true) != 0) return "cannot open: " + db.LastError();
  SqliteStatement check(db, "PRAGMA integrity_check");
  return check.Step() == 100 /* SQLITE_ROW */ ? check.Text(0) : "failed: " + db.LastError();
}

// The one number a query answers.
inline int64_t CountOf(SqliteDatabase& db, const std::string& sql) {
  SqliteStatement query(db, sql);
  return query.Step() == 100 /* SQLITE_ROW */ ? query.Int(0) : -1;
}

}  // namespace test
