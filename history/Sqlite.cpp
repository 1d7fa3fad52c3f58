#include "history/Sqlite.h"

#include <sqlite3.h>

int SqliteDatabase::Open(const std::string& path, bool readOnly) {
  Close();
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_FULLMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    Close();
    return code;
  }
  sqlite3_extended_result_codes(db_, 1);
  return SQLITE_OK;
}

void SqliteDatabase::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqliteDatabase::Exec(const char* sql) {
  return db_ ? sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

int SqliteDatabase::LastCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }

std::string SqliteDatabase::LastError() const {
  return db_ ? sqlite3_errmsg(db_) : "the database is not open";
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const std::string& sql) {
  prepareCode_ = db.Handle()
                     ? sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &statement_, nullptr)
                     : SQLITE_MISUSE;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::Bind(int index, const std::string& value) {
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::Bind(int index, const std::optional<int64_t>& value) {
  if (value)
    sqlite3_bind_int64(statement_, index, *value);
  else
    sqlite3_bind_null(statement_, index);
}

int SqliteStatement::Step() { return statement_ ? sqlite3_step(statement_) : prepareCode_; }

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<int64_t> SqliteStatement::OptionalInt(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

SqliteTransaction::~SqliteTransaction() {
  if (open_) db_.Exec("ROLLBACK");
}

int SqliteTransaction::Begin() {
  const int code = db_.Exec("BEGIN IMMEDIATE");
  open_ = code == SQLITE_OK;
  return code;
}

int SqliteTransaction::Commit() {
  const int code = db_.Exec("COMMIT");
  if (code == SQLITE_OK) open_ = false;
  return code;
}
