#include "history/AlertMemoryTable.h"

#include <sqlite3.h>

#include <algorithm>

int SaveAlertMemory(SqliteDatabase& db, const std::vector<AlertMemory>& memory) {
  SqliteTransaction transaction(db);
  int code = transaction.Begin();
  if (code != SQLITE_OK) return code;
  if ((code = db.Exec("DELETE FROM alerts")) != SQLITE_OK) return code;
  SqliteStatement insert(db,
                         "INSERT INTO alerts(model, serial, namespace, kind, title, announced, "
                         "last_raised, baseline) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (insert.PrepareCode() != SQLITE_OK) return insert.PrepareCode();
  for (const AlertMemory& entry : memory) {
    insert.Reset();
    insert.Bind(1, entry.drive.model);
    insert.Bind(2, entry.drive.serial);
    insert.Bind(3, static_cast<int64_t>(entry.drive.nvmeNamespace));
    insert.Bind(4, std::string(AlertInfo(entry.kind).name));
    insert.Bind(5, entry.title);
    insert.Bind(6, static_cast<int64_t>(entry.announced ? 1 : 0));
    insert.Bind(7, entry.lastRaised);
    insert.Bind(8, entry.baseline);
    if ((code = insert.Step()) != SQLITE_DONE) return code;
  }
  return transaction.Commit();
}

int LoadAlertMemory(SqliteDatabase& db, std::vector<AlertMemory>& memory) {
  memory.clear();
  SqliteStatement select(db,
                         "SELECT model, serial, namespace, kind, title, announced, last_raised, "
                         "baseline FROM alerts");
  if (select.PrepareCode() != SQLITE_OK) return select.PrepareCode();
  int code;
  while ((code = select.Step()) == SQLITE_ROW) {
    const std::optional<AlertKind> kind = AlertKindNamed(select.Text(3));
    if (!kind) continue;
    AlertMemory entry;
    entry.drive = {select.Text(0), select.Text(1), static_cast<uint32_t>(select.Int(2))};
    entry.kind = *kind;
    entry.title = select.Text(4);
    entry.announced = select.Int(5) != 0;
    entry.lastRaised = select.OptionalInt(6);
    entry.baseline = select.OptionalInt(7);
    memory.push_back(std::move(entry));
  }
  // In the monitor's own order: drive by drive, kinds as AlertKind lists them.
  std::sort(memory.begin(), memory.end(), [](const AlertMemory& a, const AlertMemory& b) {
    if (a.drive == b.drive) return a.kind < b.kind;
    return a.drive < b.drive;
  });
  return code == SQLITE_DONE ? SQLITE_OK : code;
}
