// The health history's database, for the program that writes it. Crash-safe (WAL: a
// program killed mid-write loses at most the sample it was writing) and never in the way:
// every failure is an outcome, after which the caller goes on without history.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "history/AlertMonitor.h"
#include "history/HistoryOutcome.h"
#include "history/HistoryRecords.h"
#include "history/Sqlite.h"

class HistoryStore {
 public:
  struct Options {
    int busyTimeoutMs = 250;  // how long a write waits for another program's lock
    int64_t pageLimit = 0;    // most pages the file may grow to; 0: no limit (tests fill it)
  };

  // Opens the database at `path`, making it when missing and bringing an older one up to
  // date. A damaged file is moved aside (CorruptCopy() names where) and a new one started.
  // The folder must exist (the caller makes %LOCALAPPDATA%\Kestrel); a missing one reads as
  // read-only.
  HistoryOutcome Open(const std::string& path, const Options& options);
  HistoryOutcome Open(const std::string& path) { return Open(path, Options()); }
  void Close();
  bool IsOpen() const { return db_.IsOpen(); }

  // Writes one sample of a drive in a transaction of its own. The first write and then one
  // a day (by the samples' clock) also apply the retention, so samples stay 30 to 31 days. A
  // damaged file found here is moved aside and the sample written to a new one. Locked: this sample
  // is lost, the next may go in; any other failure closes the store for the rest of the run.
  HistoryOutcome Write(const DriveKey& drive, const HistorySample& sample);
  // What the drive alerts remember (AlertMonitor::Memory), replaced whole in one
  // transaction, and read back at the next start; failures as for Write.
  HistoryOutcome SaveAlerts(const std::vector<AlertMemory>& memory);
  HistoryOutcome LoadAlerts(std::vector<AlertMemory>& memory);
  // The retention as of `nowUtc` (HistoryRetention.h).
  HistoryOutcome Compact(int64_t nowUtc);

  // The words of a failure, once for each kind of failure (the window says it once and logs
  // it); empty afterwards and while nothing failed.
  std::optional<std::string> TakeNotice();
  // Where the last damaged file was moved; empty when none was.
  const std::string& CorruptCopy() const { return corruptCopy_; }
  SqliteDatabase& Database() { return db_; }

 private:
  HistoryOutcome OpenOnce();
  HistoryOutcome WriteOnce(const DriveKey& drive, const HistorySample& sample);
  // Moves the damaged file aside and opens a new one.
  HistoryOutcome StartAnew();
  void Tell(HistoryOutcome outcome, const std::string& what);
  HistoryOutcome Fail(HistoryOutcome outcome, const std::string& what);
  bool MoveAside();
  // The drive's row id, made when the drive is new (inside the caller's transaction).
  std::optional<int64_t> DriveId(const DriveKey& drive);

  SqliteDatabase db_;
  std::string path_;
  Options options_;
  std::map<DriveKey, int64_t> driveIds_;
  int64_t nextCompaction_ = INT64_MIN;
  std::string corruptCopy_;
  std::string notice_;             // not yet taken
  std::set<HistoryOutcome> told_;  // kinds of failure said already
};
