/*
 * Keeps the health history in a SQLite file for the writing program and turns each failure into an
 * outcome. Open runs OpenOnce, which sets up the connection, checks the file and migrates it; a
 * damaged file is moved aside by StartAnew and a fresh one opened. Write adds samples through
 * WriteOnce, caching drive row ids for the open file, and runs the retention about once a day.
 * Failures go through Fail, which keeps one notice per kind for TakeNotice and closes the
 * connection unless the database was only locked.
 */
#include "history/HistoryStore.h"

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <ctime>
#include <string>

#include "history/AlertMemoryTable.h"
#include "history/HistoryMeasures.h"
#include "history/HistoryRetention.h"
#include "history/HistorySchema.h"

namespace {

// The store's paths are UTF-8, as SQLite takes them; on Windows the narrow C library would
// read them in the ANSI code page, so a user folder named in another script would be missed.
#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
  // Asks first for the length in wide characters; with an explicit size no terminator is counted,
  // and a failing call returns 0, giving an empty string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != 0;
}
#else
bool FileExists(const std::string& path) {
  // Existence is tested by opening for reading, so a file that cannot be read counts as missing.
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

bool Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

// "20261213T234501Z": the wall-clock time, for the name of a damaged file's copy.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "unknown-time";
  if (const std::tm* parts = std::gmtime(&now))
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", parts);
  return text;
}

std::string InsertSampleSql() {
  std::string columns = "drive, utc, raw";
  std::string marks = "?1, ?2, ?3";
  for (size_t i = 0; i < kMeasureCount; ++i) {
    columns += std::string(", ") + MeasureName(i);
    // Measure i takes parameter i + 4, after drive, time and raw; WriteOnce binds in the same
    // order.
    marks += ", ?" + std::to_string(i + 4);
  }
  return "INSERT INTO samples(" + columns + ") VALUES(" + marks + ")";
}

}  // namespace

HistoryOutcome HistoryStore::Open(const std::string& path, const Options& options) {
  // Dropping any earlier connection and its drive ids first lets a second Open start clean.
  Close();
  path_ = path;
  options_ = options;
  HistoryOutcome outcome = OpenOnce();
  // Only one new start is tried; if the fresh file fails too, that outcome is returned.
  if (outcome == HistoryOutcome::Corrupt) outcome = StartAnew();
  if (outcome != HistoryOutcome::Ok) {
    Fail(outcome, "the history cannot be opened: " + db_.LastError());
    // A locked file too: its tables may not be brought up to date, so nothing is written
    // through this connection; the caller opens again later.
    Close();
  }
  return outcome;
}

HistoryOutcome HistoryStore::StartAnew() {
  // Taken before MoveAside closes the connection, for the notice.
  const std::string why = db_.LastError();
  if (!MoveAside()) return HistoryOutcome::Corrupt;
  const HistoryOutcome outcome = OpenOnce();
  if (outcome == HistoryOutcome::Ok)
    Tell(HistoryOutcome::Corrupt, "the history was damaged (" + why + "); it was moved to " +
                                      corruptCopy_ + " and a new one started");
  return outcome;
}

HistoryOutcome HistoryStore::OpenOnce() {
  // Drive ids belong to the file just left, so each attempt empties the cache.
  db_.Close();
  driveIds_.clear();
  int code = db_.Open(path_, false);
  if (code != SQLITE_OK) return HistoryOutcomeOfSqlite(code);
  sqlite3_busy_timeout(db_.Handle(), options_.busyTimeoutMs);
  // WAL: a write appends to the log, so a program killed mid-write leaves the database as
  // the last committed transaction left it. synchronous=NORMAL syncs at checkpoints only:
  // a crash of the program loses nothing committed, a power cut at most the last writes.
  {
    SqliteStatement wal(db_, "PRAGMA journal_mode=WAL");
    code = wal.Step();
    if (code != SQLITE_ROW)
      return HistoryOutcomeOfSqlite(code == SQLITE_DONE ? db_.LastCode() : code);
    if (wal.Text(0) != "wal") return HistoryOutcome::ReadOnly;  // e.g. a read-only folder
  }
  if ((code = db_.Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK)
    return HistoryOutcomeOfSqlite(code);
  {
    SqliteStatement check(db_, "PRAGMA quick_check(1)");
    code = check.Step();
    if (code != SQLITE_ROW) return HistoryOutcomeOfSqlite(code);
    // quick_check(1) stops at the first problem; any answer but ok makes Open call StartAnew.
    if (check.Text(0) != "ok") return HistoryOutcome::Corrupt;
  }
  if (options_.pageLimit > 0) {
    const std::string limit = "PRAGMA max_page_count=" + std::to_string(options_.pageLimit);
    // Once the limit is reached, writes fail with SQLITE_FULL, which maps to Full.
    db_.Exec(limit.c_str());
  }
  switch (MigrateHistory(db_)) {
    case SchemaResult::Ready: return HistoryOutcome::Ok;
    case SchemaResult::Newer: return HistoryOutcome::Newer;
    case SchemaResult::Failed: break;
  }
  const HistoryOutcome failed = HistoryOutcomeOfSqlite(db_.LastCode());
  // A failure that left no SQLite error would map to Ok; it is reported as Unavailable instead.
  return failed == HistoryOutcome::Ok ? HistoryOutcome::Unavailable : failed;
}

void HistoryStore::Close() {
  db_.Close();
  driveIds_.clear();
}

bool HistoryStore::MoveAside() {
  // The connection is closed first so the file is not held open while it is renamed.
  db_.Close();
  std::string target = path_ + ".corrupt-" + UtcStamp();
  // Two damages within one second get -2, -3 and so on after the stamp.
  for (int n = 2; FileExists(target); ++n)
    target = path_ + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
  // When the rename fails the damaged file stays in place and StartAnew reports Corrupt.
  if (!Rename(path_, target)) return false;
  // The write-ahead log and its index belong to the damaged file: they go with it.
  for (const char* suffix : {"-wal", "-shm"})
    if (FileExists(path_ + suffix))
      Rename(path_ + suffix, target + suffix);
  corruptCopy_ = target;
  return true;
}

void HistoryStore::Tell(HistoryOutcome outcome, const std::string& what) {
  // Only the first notice of each kind is kept; a new kind replaces a notice not yet taken.
  if (told_.insert(outcome).second) notice_ = what;
}

HistoryOutcome HistoryStore::Fail(HistoryOutcome outcome, const std::string& what) {
  Tell(outcome, what + " (" + HistoryOutcomeName(outcome) + ")");
  // A locked database keeps its connection so the next call may get through; any other failure
  // closes it, and later calls return Unavailable.
  if (outcome != HistoryOutcome::Locked) Close();
  return outcome;
}

std::optional<int64_t> HistoryStore::DriveId(const DriveKey& drive) {
  auto known = driveIds_.find(drive);
  if (known != driveIds_.end()) return known->second;
  // DO NOTHING lets a drive that is already there pass, and the SELECT then finds its id either
  // way.
  SqliteStatement insert(db_,
                         "INSERT INTO drives(model, serial, namespace) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(model, serial, namespace) DO NOTHING");
  insert.Bind(1, drive.model);
  insert.Bind(2, drive.serial);
  insert.Bind(3, static_cast<int64_t>(drive.nvmeNamespace));
  if (insert.Step() != SQLITE_DONE) return std::nullopt;
  SqliteStatement select(
      db_, "SELECT id FROM drives WHERE model = ?1 AND serial = ?2 AND namespace = ?3");
  select.Bind(1, drive.model);
  select.Bind(2, drive.serial);
  select.Bind(3, static_cast<int64_t>(drive.nvmeNamespace));
  if (select.Step() != SQLITE_ROW) return std::nullopt;
  // Not cached here: WriteOnce caches the id only after its commit.
  return select.Int(0);
}

HistoryOutcome HistoryStore::WriteOnce(const DriveKey& drive, const HistorySample& sample) {
  SqliteTransaction transaction(db_);
  int code = transaction.Begin();
  // Every early return below leaves the transaction uncommitted.
  if (code != SQLITE_OK) return HistoryOutcomeOfSqlite(code);
  const std::optional<int64_t> id = DriveId(drive);
  if (!id) return HistoryOutcomeOfSqlite(db_.LastCode());
  SqliteStatement insert(db_, InsertSampleSql());
  insert.Bind(1, *id);
  insert.Bind(2, sample.utc);
  insert.Bind(3, RawFieldsText(sample.raw));
  for (size_t i = 0; i < kMeasureCount; ++i) insert.Bind(static_cast<int>(i + 4), sample.values[i]);
  if ((code = insert.Step()) != SQLITE_DONE) return HistoryOutcomeOfSqlite(code);
  if ((code = transaction.Commit()) != SQLITE_OK) return HistoryOutcomeOfSqlite(code);
  // Kept only once committed: a rolled-back drive row must be made again.
  driveIds_[drive] = *id;
  return HistoryOutcome::Ok;
}

HistoryOutcome HistoryStore::Write(const DriveKey& drive, const HistorySample& sample) {
  // A store closed by Open or by an earlier failure writes nothing.
  if (!db_.IsOpen()) return HistoryOutcome::Unavailable;
  HistoryOutcome outcome = WriteOnce(drive, sample);
  // Damage found while writing is handled as at Open: the file is moved aside, a new one opened
  // and the same sample written once more.
  if (outcome == HistoryOutcome::Corrupt && (outcome = StartAnew()) == HistoryOutcome::Ok)
    outcome = WriteOnce(drive, sample);
  if (outcome != HistoryOutcome::Ok)
    return Fail(outcome, "the sample could not be written to the history: " + db_.LastError());
  // nextCompaction_ starts at INT64_MIN, so the first written sample compacts; after a success at
  // 1000 the next runs at the first sample at or after 87400. A failure other than Locked has
  // already closed the store inside Compact and is returned though the sample is in.
  if (sample.utc >= nextCompaction_) {
    // The sample is in: a compaction that meets a lock is tried again at the next write.
    const HistoryOutcome compacted = Compact(sample.utc);
    if (compacted == HistoryOutcome::Ok)
      nextCompaction_ = sample.utc + kDaySeconds;
    else if (compacted != HistoryOutcome::Locked)
      return compacted;
  }
  return HistoryOutcome::Ok;
}

HistoryOutcome HistoryStore::SaveAlerts(const std::vector<AlertMemory>& memory) {
  if (!db_.IsOpen()) return HistoryOutcome::Unavailable;
  const HistoryOutcome outcome = HistoryOutcomeOfSqlite(SaveAlertMemory(db_, memory));
  if (outcome != HistoryOutcome::Ok)
    return Fail(outcome, "the alerts' state could not be kept: " + db_.LastError());
  return outcome;
}

HistoryOutcome HistoryStore::LoadAlerts(std::vector<AlertMemory>& memory) {
  if (!db_.IsOpen()) return HistoryOutcome::Unavailable;
  const HistoryOutcome outcome = HistoryOutcomeOfSqlite(LoadAlertMemory(db_, memory));
  if (outcome != HistoryOutcome::Ok)
    return Fail(outcome, "the alerts' state could not be read: " + db_.LastError());
  return outcome;
}

HistoryOutcome HistoryStore::Compact(int64_t nowUtc) {
  if (!db_.IsOpen()) return HistoryOutcome::Unavailable;
  const int code = CompactHistory(db_, nowUtc);
  const HistoryOutcome outcome = HistoryOutcomeOfSqlite(code);
  if (outcome != HistoryOutcome::Ok)
    return Fail(outcome, "the history could not be compacted: " + db_.LastError());
  return outcome;
}

std::optional<std::string> HistoryStore::TakeNotice() {
  if (notice_.empty()) return std::nullopt;
  std::string notice;
  // Swapping empties notice_, so a notice is handed out once; told_ keeps its kind, so that kind
  // is not noticed again by this store.
  notice.swap(notice_);
  return notice;
}
