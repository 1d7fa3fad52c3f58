// How kestrel-cli prints: each drive operation is a step (its command log, its result and
// what it read), printed as text lines (log lines in terminal colours when the output is a
// terminal) or, with --json, as JSON pieces that the support report gathers into one file.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "disklib/device/CommandLog.h"
#include "disklib/device/ResultCodes.h"

// The version of the layout of every JSON document kestrel-cli prints, described by
// docs/kestrel-cli.schema.json: raised with the schema whenever a key is added, changes type
// or meaning, or goes away. (1 was the report's layout before the schema.)
constexpr int kJsonSchemaVersion = 3;

struct CliStep {
  std::string operation;            // "identify", "vendor firmware", ...
  CommandLog log;
  ResultCode result = Result::Pass;
  std::vector<std::string> lines;   // what was read, as the text output shows it
  nlohmann::ordered_json values = nlohmann::ordered_json::object();  // the same, as numbers and texts
};

void SetJsonOutput(bool json);
bool JsonOutput();

void PrintLog(const CommandLog& log);
void PrintResult(const std::string& operation, ResultCode result);

// The step as text: its log, its lines, its result line.
void PrintStep(const CliStep& step);
// {"operation", "result": {"code", "message", "errorCode"}, "log": [...], "values": {...}}
nlohmann::ordered_json StepJson(const CliStep& step);
// [{"text", "colour": "#RRGGBB"}]
nlohmann::ordered_json LogJson(const CommandLog& log);
// The document as kestrel-cli writes it: indented by two, with bytes that are not UTF-8
// replaced.
std::string JsonText(const nlohmann::ordered_json& document);
void PrintJson(const nlohmann::ordered_json& document);
// The document with "schemaVersion" as its first key: every JSON output of kestrel-cli.
nlohmann::ordered_json Versioned(const nlohmann::ordered_json& document);
// A counter whose range passes 2^53 (a double's exact integers): always its decimal text, so
// that its JSON type does not change with its size and no reader rounds it.
nlohmann::ordered_json CounterJson(uint64_t value);
nlohmann::ordered_json StepsJson(const std::vector<CliStep>& steps);
// Prints a command's steps as text or JSON (one step as the document, several as its
// "steps") and returns the process exit code: 0 when every one passed.
int PrintSteps(const std::vector<CliStep>& steps, bool asArray);
