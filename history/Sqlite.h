// A thin hold on SQLite: a connection and prepared statements that close themselves, and
// the error of the last call. Values are always bound, never written into the SQL text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement;

class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  ~SqliteDatabase() { Close(); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // SQLITE_OK or the open's error (the connection is closed again then).
  int Open(const std::string& path, bool readOnly);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // Runs statements without results; the SQLite result code.
  int Exec(const char* sql);
  // Of the last failed call: the extended result code and SQLite's words.
  int LastCode() const;
  std::string LastError() const;
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& db, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int PrepareCode() const { return prepareCode_; }
  // Parameters count from 1, as in SQLite.
  void Bind(int index, int64_t value);
  void Bind(int index, const std::string& value);
  void Bind(int index, const std::optional<int64_t>& value);  // empty: NULL
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  void Reset();
  int64_t Int(int column) const;
  std::optional<int64_t> OptionalInt(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = 0;
};

// One transaction: rolled back unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db) : db_(db) {}
  ~SqliteTransaction();
  // BEGIN IMMEDIATE: takes the write lock now, so that a busy database fails here, before
  // any work.
  int Begin();
  int Commit();

 private:
  SqliteDatabase& db_;
  bool open_ = false;
};
