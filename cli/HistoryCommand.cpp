// kestrel-cli history [DRIVE] [--since DATE] [--csv] [--db FILE]: the health history as the
// window keeps it, read while the window may be writing to it. DRIVE is a serial number or
// a model; --json (main's) and --csv pick the form, text otherwise.
#include <cstdio>
#include <cstdlib>

#include "cli/CliCommands.h"
#include "history/HistoryLocation.h"
#include "history/HistoryMeasures.h"
#include "history/HistoryQuery.h"
#include "history/HistorySchema.h"
#include "history/UtcTime.h"

namespace {

// Version of the "rows" layout of the history JSON. It is separate from the output's schemaVersion
// and from the database's own schema version, and all three are printed.
constexpr int kHistoryJsonFormat = 1;

// Exit code 2 covers every argument error: an unknown option, a second DRIVE, a bad date, or --csv
// combined with --json.
int HistoryUsage() {
  std::fprintf(stderr,
               "usage: kestrel-cli history [DRIVE] [--since YYYY-MM-DD[THH:MM:SSZ]] "
               "[--json|--csv] [--db FILE]\n");
  return 2;
}

// Where the window keeps it for this user; empty when the environment does not say.
std::string DefaultDatabase() {
  HistoryPlace place;
  // If LOCALAPPDATA is unset, localAppData stays empty.
  if (const char* local = std::getenv("LOCALAPPDATA")) place.localAppData = local;
  return HistoryDatabasePath(place);
}

const char* SpanName(int64_t span) {
  // Span is in seconds: 0 is a single sample, 3600 an hour and 86400 a day. Any other length
  // prints as "span".
  return span == 0 ? "sample" : span == 3600 ? "hour" : span == 86400 ? "day" : "span";
}

std::string CsvField(const std::string& text) {
  std::string quoted = "\"";
  // Every field is quoted and inner quotes are doubled, so a"b becomes "a""b". Commas inside
  // models and serials therefore stay in one field.
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Number(const std::optional<int64_t>& value) {
  // A measure the row lacks becomes an empty CSV field.
  return value ? std::to_string(*value) : std::string();
}

void PrintCsv(const std::vector<HistoryRow>& rows) {
  std::string header = "model,serial,namespace,utc,span,count";
  // Each measure gets three columns: its last value, then its _min and _max.
  for (size_t i = 0; i < kMeasureCount; ++i) {
    const std::string name = MeasureName(i);
    header += "," + name + "," + name + "_min," + name + "_max";
  }
  std::printf("%s,raw\n", header.c_str());
  for (const HistoryRow& row : rows) {
    std::string line = CsvField(row.drive.model) + "," + CsvField(row.drive.serial) + "," +
                       std::to_string(row.drive.nvmeNamespace) + "," + UtcText(row.utc) + "," +
                       SpanName(row.span) + "," + std::to_string(row.count);
    for (size_t i = 0; i < kMeasureCount; ++i)
      line += "," + Number(row.last[i]) + "," + Number(row.min[i]) + "," + Number(row.max[i]);
    // All raw fields of a row go into a single quoted last column.
    std::printf("%s,%s\n", line.c_str(), CsvField(RawFieldsText(row.raw)).c_str());
  }
}

// The values whose range passes 2^53: decimal text in JSON, as every such counter of
// kestrel-cli, so that their type does not change with their size.
bool IsLargeCounter(size_t index) {
  switch (static_cast<Measure>(index)) {
    case Measure::PowerOnHours:
    case Measure::HostBytesRead:
    case Measure::HostBytesWritten:
    case Measure::MediaErrors:
      return true;
    default:
      return false;
  }
}

nlohmann::ordered_json ValuesJson(const std::array<std::optional<int64_t>, kMeasureCount>& values) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (size_t i = 0; i < kMeasureCount; ++i) {
    // A measure the row lacks is left out of the object rather than written as null.
    if (!values[i]) continue;
    if (IsLargeCounter(i))
      json[MeasureName(i)] = std::to_string(*values[i]);
    else
      json[MeasureName(i)] = *values[i];
  }
  return json;
}

void PrintHistoryJson(const std::string& path, const std::vector<HistoryRow>& rows) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const HistoryRow& row : rows) {
    nlohmann::ordered_json item = {{"model", row.drive.model},
                                   {"serial", row.drive.serial},
                                   {"namespace", row.drive.nvmeNamespace},
                                   {"utc", UtcText(row.utc)},
                                   {"span", SpanName(row.span)},
                                   {"count", row.count},
                                   {"values", ValuesJson(row.last)}};
    // Only aggregated rows (span not 0) carry "min" and "max". A single sample has just "values".
    if (row.span != 0) {
      item["min"] = ValuesJson(row.min);
      item["max"] = ValuesJson(row.max);
    }
    nlohmann::ordered_json raw = nlohmann::ordered_json::object();
    // Raw fields are always decimal text, whatever their size.
    for (const RawField& field : row.raw) raw[field.name] = CounterJson(field.value);
    item["raw"] = raw;
    list.push_back(item);
  }
  PrintJson(Versioned({{"format", kHistoryJsonFormat},
                       {"database", path},
                       {"databaseSchemaVersion", kHistorySchemaVersion},
                       {"rows", list}}));
}

void PrintText(const std::vector<HistoryRow>& rows) {
  for (const HistoryRow& row : rows) {
    std::string line = UtcText(row.utc) + "  " + row.drive.model + "  " + row.drive.serial;
    // The namespace is shown only when it is not 0.
    if (row.drive.nvmeNamespace != 0) line += "  ns " + std::to_string(row.drive.nvmeNamespace);
    line += std::string("  ") + SpanName(row.span);
    if (row.span != 0) line += " of " + std::to_string(row.count);
    for (size_t i = 0; i < kMeasureCount; ++i) {
      if (!row.last[i]) continue;
      line += std::string("  ") + MeasureName(i) + "=" + std::to_string(*row.last[i]);
      // The min..max range follows the value only for aggregated rows.
      if (row.span != 0) line += " (" + Number(row.min[i]) + ".." + Number(row.max[i]) + ")";
    }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int RunHistory(const CliArgs& args) {
  HistoryFilter filter;
  std::string path;
  bool csv = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--since" or "--db" given as the last argument has no value. It then falls through to the
    // usage error, because it starts with '-'.
    if (arg == "--since" && i + 1 < args.size()) {
      const auto since = ParseUtc(args[++i]);
      if (!since) return HistoryUsage();
      filter.since = *since;
    } else if (arg == "--db" && i + 1 < args.size()) {
      path = args[++i];
    } else if (arg == "--csv") {
      csv = true;
    } else if (!arg.empty() && arg[0] != '-' && filter.drive.empty()) {
      filter.drive = arg;
    } else {
      return HistoryUsage();
    }
  }
  // --json comes from main, so it is checked only after the loop.
  if (csv && JsonOutput()) return HistoryUsage();
  if (path.empty()) path = DefaultDatabase();
  if (path.empty()) {
    std::fprintf(
        stderr,
        "kestrel-cli: no history database here (LOCALAPPDATA is not set): give --db FILE\n");
    return 1;
  }
  std::vector<HistoryRow> rows;
  std::string error;
  // Any outcome other than Ok prints the reader's error text and exits with 1. No rows are printed
  // in that case.
  if (ReadHistoryFile(path, filter, rows, error) != HistoryOutcome::Ok) {
    std::fprintf(stderr, "kestrel-cli: %s\n", error.c_str());
    return 1;
  }
  if (JsonOutput())
    PrintHistoryJson(path, rows);
  else if (csv)
    PrintCsv(rows);
  else
    PrintText(rows);
  return 0;
}
