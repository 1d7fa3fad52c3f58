#include "history/HistorySchema.h"

#include <sqlite3.h>

#include <string>

namespace {

// Version 1: drives by model and serial number, and their samples.
const char kVersion1[] = R"sql(
CREATE TABLE drives(
  id INTEGER PRIMARY KEY,
  model TEXT NOT NULL,
  serial TEXT NOT NULL,
  UNIQUE(model, serial));
CREATE TABLE samples(
  drive INTEGER NOT NULL,
  utc INTEGER NOT NULL,
  temperature INTEGER, life INTEGER, power_on_hours INTEGER,
  host_bytes_read INTEGER, host_bytes_written INTEGER,
  media_errors INTEGER, reallocated INTEGER, pending INTEGER,
  critical_warning INTEGER, available_spare INTEGER,
  raw TEXT NOT NULL DEFAULT '');
CREATE INDEX samples_by_drive ON samples(drive, utc);
)sql";

// Version 2: an NVMe namespace is a drive of its own (the drives table is made anew, as
// SQLite cannot change a table's unique key), and the summaries of the hours and days that
// the retention keeps in place of older samples.
const char kVersion2[] = R"sql(
CREATE TABLE drives_v2(
  id INTEGER PRIMARY KEY,
  model TEXT NOT NULL,
  serial TEXT NOT NULL,
  namespace INTEGER NOT NULL DEFAULT 0,
  UNIQUE(model, serial, namespace));
INSERT INTO drives_v2(id, model, serial, namespace) SELECT id, model, serial, 0 FROM drives;
DROP TABLE drives;
ALTER TABLE drives_v2 RENAME TO drives;
CREATE TABLE summaries(
  drive INTEGER NOT NULL,
  start INTEGER NOT NULL,
  span INTEGER NOT NULL,
  count INTEGER NOT NULL,
  temperature_min INTEGER, temperature_max INTEGER, temperature_last INTEGER,
  life_min INTEGER, life_max INTEGER, life_last INTEGER,
  power_on_hours_min INTEGER, power_on_hours_max INTEGER, power_on_hours_last INTEGER,
  host_bytes_read_min INTEGER, host_bytes_read_max INTEGER, host_bytes_read_last INTEGER,
  host_bytes_written_min INTEGER, host_bytes_written_max INTEGER, host_bytes_written_last INTEGER,
  media_errors_min INTEGER, media_errors_max INTEGER, media_errors_last INTEGER,
  reallocated_min INTEGER, reallocated_max INTEGER, reallocated_last INTEGER,
  pending_min INTEGER, pending_max INTEGER, pending_last INTEGER,
  critical_warning_min INTEGER, critical_warning_max INTEGER, critical_warning_last INTEGER,
  available_spare_min INTEGER, available_spare_max INTEGER, available_spare_last INTEGER,
  raw_last TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(drive, span, start)) WITHOUT ROWID;
CREATE INDEX summaries_by_age ON summaries(span, start);
)sql";

// Version 3: what the drive alerts remember (AlertMemory), so that a restart does not raise
// an alert again within its hour. Keyed as the drives are, by what the drive says of itself.
const char kVersion3[] = R"sql(
CREATE TABLE alerts(
  model TEXT NOT NULL,
  serial TEXT NOT NULL,
  namespace INTEGER NOT NULL,
  kind TEXT NOT NULL,
  title TEXT NOT NULL,
  announced INTEGER NOT NULL,
  last_raised INTEGER,
  baseline INTEGER,
  PRIMARY KEY(model, serial, namespace, kind)) WITHOUT ROWID;
)sql";

const char* const kMigrations[] = {kVersion1, kVersion2, kVersion3};  // kMigrations[v - 1] makes version v

}  // namespace

int HistorySchemaVersionOf(SqliteDatabase& db) {
  SqliteStatement pragma(db, "PRAGMA user_version");
  return pragma.Step() == SQLITE_ROW ? static_cast<int>(pragma.Int(0)) : -1;
}

SchemaResult MigrateHistory(SqliteDatabase& db, int target) {
  for (;;) {
    SqliteTransaction transaction(db);
    if (transaction.Begin() != SQLITE_OK) return SchemaResult::Failed;
    // Read inside the write lock: another program may have migrated meanwhile.
    const int version = HistorySchemaVersionOf(db);
    if (version < 0) return SchemaResult::Failed;
    if (version > kHistorySchemaVersion) return SchemaResult::Newer;
    if (version >= target) return SchemaResult::Ready;
    if (db.Exec(kMigrations[version]) != SQLITE_OK) return SchemaResult::Failed;
    const std::string bump = "PRAGMA user_version = " + std::to_string(version + 1);
    if (db.Exec(bump.c_str()) != SQLITE_OK || transaction.Commit() != SQLITE_OK)
      return SchemaResult::Failed;
  }
}
