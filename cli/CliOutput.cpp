/*
 * Turns each drive operation's CliStep into output: text lines, with log lines coloured only when
 * standard output is a terminal, or JSON pieces built by StepJson and LogJson and written by
 * PrintJson. A process-wide flag set once by SetJsonOutput picks the form, and PrintSteps reads it
 * to choose between the two paths. Every JSON document goes through Versioned so that it starts
 * with the schema version. PrintSteps also turns the step results into the process exit code.
 */
#include "cli/CliOutput.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// The output form for the whole process. It stays false, meaning text, until SetJsonOutput is
// called.
bool jsonOutput = false;

// Any colour other than red, yellow or aqua falls back to white.
const char* AnsiColour(uint32_t colour) {
  switch (colour) {
    case LogColour::Red: return "\033[31m";
    case LogColour::Yellow: return "\033[33m";
    case LogColour::Aqua: return "\033[36m";
    default: return "\033[37m";
  }
}

// The log keeps colours blue-green-red; readers of the report expect the web's order.
std::string RgbText(uint32_t colour) {
  // Eight bytes hold '#', six hex digits and the terminating zero. For example, 0x00336699 prints
  // as "#996633".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

}  // namespace

void SetJsonOutput(bool json) { jsonOutput = json; }
bool JsonOutput() { return jsonOutput; }

void PrintLog(const CommandLog& log) {
  // Piped or redirected output gets no escape codes. Each coloured line ends with a reset so that
  // its colour does not carry over to the next line.
  const bool colour = isatty(fileno(stdout));
  for (const auto& line : log) {
    if (colour)
      std::printf("%s%s\033[0m\n", AnsiColour(line.colour), line.message.c_str());
    else
      std::printf("%s\n", line.message.c_str());
  }
}

void PrintResult(const std::string& operation, ResultCode result) {
  const ErrorRow& row = ErrorTableRow(result);
  // Prints the numeric result, then the error table's message and code for it.
  std::printf("%s: result %d, %s (%s)\n", operation.c_str(), result, row.message, row.code);
}

void PrintStep(const CliStep& step) {
  PrintLog(step.log);
  for (const auto& line : step.lines) std::printf("%s\n", line.c_str());
  PrintResult(step.operation, step.result);
}

nlohmann::ordered_json LogJson(const CommandLog& log) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  // A log line's colour is given as "#RRGGBB" text, not the stored number.
  for (const auto& line : log) lines.push_back({{"text", line.message}, {"colour", RgbText(line.colour)}});
  return lines;
}

nlohmann::ordered_json StepJson(const CliStep& step) {
  const ErrorRow& row = ErrorTableRow(step.result);
  return {{"operation", step.operation},
          {"result", {{"code", step.result}, {"message", row.message}, {"errorCode", row.code}}},
          {"log", LogJson(step.log)},
          {"values", step.values}};
}

std::string JsonText(const nlohmann::ordered_json& document) {
  // Drive texts are bytes from the drive: replace what is not UTF-8 rather than fail.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void PrintJson(const nlohmann::ordered_json& document) {
  std::printf("%s\n", JsonText(document).c_str());
}

nlohmann::ordered_json Versioned(const nlohmann::ordered_json& document) {
  nlohmann::ordered_json versioned = {{"schemaVersion", kJsonSchemaVersion}};
  versioned.update(document);
  return versioned;
}

// Even a small value such as 5 comes out as the string "5".
nlohmann::ordered_json CounterJson(uint64_t value) { return std::to_string(value); }

nlohmann::ordered_json StepsJson(const std::vector<CliStep>& steps) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& step : steps) list.push_back(StepJson(step));
  return list;
}

int PrintSteps(const std::vector<CliStep>& steps, bool asArray) {
  // In the single-step form only the first step is printed. steps.at(0) throws on an empty list,
  // so callers pass at least one step.
  if (JsonOutput())
    PrintJson(Versioned(asArray ? nlohmann::ordered_json{{"steps", StepsJson(steps)}}
                                : StepJson(steps.at(0))));
  else
    for (const auto& step : steps) PrintStep(step);
  // Every step counts toward the exit code, including steps the single-step JSON form does not
  // print.
  for (const auto& step : steps)
    if (step.result != Result::Pass) return 1;
  return 0;
}
