// The alerts' memory in the history database (table `alerts`, schema version 3): what
// AlertMonitor::Memory gives, one row per drive and kind.
#pragma once

#include <vector>

#include "history/AlertMonitor.h"
#include "history/Sqlite.h"

// Replaces the table's rows with `memory` in one transaction; a SQLite result code.
int SaveAlertMemory(SqliteDatabase& db, const std::vector<AlertMemory>& memory);
// Every row whose kind this program knows (a newer program's kinds are left out).
int LoadAlertMemory(SqliteDatabase& db, std::vector<AlertMemory>& memory);
