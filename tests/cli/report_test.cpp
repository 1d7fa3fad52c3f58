// kestrel-cli's support report read back: every field it holds for a drive must say what
// the text commands print for the same drive, and --json must print the report's pieces.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Runs kestrel-cli with the arguments (already quoted for the shell) and returns its output.
std::string RunCli(const std::string& arguments) {
  // Standard error is merged into the returned text, and the exit status is dropped, so the tests
  // check only what is printed.
  const std::string command = std::string(KESTREL_CLI) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // Returns an empty string when the process cannot start, which then fails every comparison made
  // on it.
  if (!pipe) return "";
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // Splits at each '\n' and drops it. A final newline adds no empty line, but a blank line inside
  // the text stays as "".
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Single quotes keep the shell from interpreting backslashes or blanks in a path or file name.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Strips blanks only, not tabs. For example, "  ab  " gives begin 2 and last 3, so substr(2, 2)
// returns "ab". An all-blank line returns "".
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The value after "Label : " on the line that starts with the label (blanks around it ignored).
std::string ValueAfter(const std::vector<std::string>& lines, const std::string& label) {
  // The first line whose trimmed label matches wins. Splitting at " : " with its blanks keeps a
  // value such as a time with a colon from being cut.
  for (const auto& line : lines) {
    const size_t colon = line.find(" : ");
    if (colon != std::string::npos && Trimmed(line.substr(0, colon)) == label)
      return Trimmed(line.substr(colon + 3));
  }
  // The placeholder never equals a real value, so a failed comparison shows which label was
  // absent.
  return "<no " + label + " line>";
}

// Rebuilds the result line that a text command prints. For example, operation "identify" with code
// 1, message "ok" and errorCode "E" gives "identify: result 1, ok (E)".
std::string ResultLine(const json& step) {
  const json& result = step["result"];
  return step["operation"].get<std::string>() + ": result " +
         std::to_string(result["code"].get<int>()) + ", " + result["message"].get<std::string>() +
         " (" + result["errorCode"].get<std::string>() + ")";
}

std::vector<std::string> LogTexts(const json& log) {
  std::vector<std::string> texts;
  for (const auto& line : log) texts.push_back(line["text"]);
  return texts;
}

// A text command's output for a step: its log, the lines of what it read, its result line.
// Returns the lines between the log and the result line.
std::vector<std::string> CheckStepText(const json& step, const std::vector<std::string>& lines,
                                       size_t& at) {
  // The step's log lines must appear in order, starting at `at`. Running out of lines ends the
  // check instead of reading past the end.
  for (const auto& text : LogTexts(step["log"])) {
    EXPECT_LT(at, lines.size());
    if (at >= lines.size()) return {};
    EXPECT_EQ(lines[at++], text) << step["operation"];
  }
  std::vector<std::string> read;
  while (at < lines.size() && lines[at] != ResultLine(step)) read.push_back(lines[at++]);
  EXPECT_LT(at, lines.size()) << "no result line " << ResultLine(step);
  // Moves past the result line, so the next step of the same output (as in the vendor test) starts
  // after it.
  ++at;
  return read;
}

json ReadReport(const std::string& machine) {
  // ctest runs each test in a process of its own, several at once.
  const std::string file = testing::TempDir() + "kestrel-report-" + machine + "-" +
                           std::to_string(getpid()) + ".json";
  // The command must print exactly this one line and nothing else.
  EXPECT_EQ(RunCli("--machine " + machine + " report " + Quoted(file)),
            "report written to " + file + "\n");
  std::ifstream stream(file);
  json report = json::parse(stream);  // throws, and fails the test, when it is not JSON
  // The file is removed only after it has been parsed. A parse that throws leaves it behind.
  std::remove(file.c_str());
  return report;
}

class DemoReport : public testing::Test {
 protected:
  // The report is read once and shared by every DemoReport test. The pointer is created here and
  // deleted in TearDownTestSuite.
  static void SetUpTestSuite() { report = new json(ReadReport("demo")); }
  static void TearDownTestSuite() { delete report; }
  static json* report;
};
json* DemoReport::report = nullptr;

TEST_F(DemoReport, SaysWhatItIsAndDescribesTheSystemAsTheOsCommand) {
  const json& r = *report;
  EXPECT_EQ(r["format"], "kestrel-report");
  EXPECT_EQ(r["schemaVersion"], 3);
  EXPECT_EQ(r["kestrelVersion"], KESTREL_VERSION);
  EXPECT_TRUE(r["scanned"].get<bool>());
  const auto os = Lines(RunCli("os"));
  ASSERT_EQ(os.size(), 2u);
  EXPECT_EQ(r["os"]["description"], os[0]);
  EXPECT_EQ("OS version code: " + std::to_string(r["os"]["code"].get<int>()), os[1]);
}

TEST_F(DemoReport, DrivesMatchTheScanTextLineByLine) {
  const json& drives = (*report)["drives"];
  // The scan text is a count line, one list line per drive, then for each drive a blank line, its
  // title, six field lines and its scan log.
  const auto lines = Lines(RunCli("--log"));
  ASSERT_EQ(drives.size(), 6u);
  ASSERT_GT(lines.size(), drives.size());
  // With the six drives asserted above, this line reads "6 drives (* the maker's)".
  EXPECT_EQ(lines[0], std::to_string(drives.size()) + " drives (* the maker's)");
  size_t at = 1;
  for (const auto& drive : drives)
    EXPECT_EQ(lines[at++], std::string(drive["makers"].get<bool>() ? "* " : "  ") +
                               drive["listText"].get<std::string>());
  for (const auto& drive : drives) {
    EXPECT_EQ(lines[at++], "");
    EXPECT_EQ(lines[at++], drive["title"]);
    EXPECT_EQ(lines[at++], "  address  " + drive["address"].get<std::string>());
    const json& bus = drive["bus"];
    EXPECT_EQ(lines[at++], "  bus      " + bus["name"].get<std::string>() + ", " +
                               bus["controllerMode"].get<std::string>() + " " +
                               bus["port"].get<std::string>());
    EXPECT_EQ(lines[at++], "  route    " + drive["route"].get<std::string>());
    std::string volumes;
    // Volume roots are joined by single blanks, "none" is used when there are none, and " (system
    // disk)" is appended when it applies. For example, roots A and B on the system disk give "A B
    // (system disk)".
    for (const auto& root : drive["volumes"]) volumes += (volumes.empty() ? "" : " ") + root.get<std::string>();
    if (volumes.empty()) volumes = "none";
    if (drive["systemDisk"].get<bool>()) volumes += " (system disk)";
    EXPECT_EQ(lines[at++], "  volumes  " + volumes);
    EXPECT_EQ(lines[at++], "  path     " + drive["devicePath"].get<std::string>());
    for (const auto& text : LogTexts(drive["scanLog"])) {
      ASSERT_LT(at, lines.size());
      EXPECT_EQ(lines[at++], text);
    }
  }
  // No lines may follow the last drive's scan log.
  EXPECT_EQ(at, lines.size());
}

TEST_F(DemoReport, IdentifyMatchesTheIdentifyCommand) {
  for (const auto& drive : (*report)["drives"]) {
    const json& step = drive["identify"];
    const auto lines = Lines(RunCli("identify " + Quoted(drive["devicePath"])));
    size_t at = 0;
    // For NVMe the fields are among the lines between the log and the result line. For the other
    // drives, that stretch is empty, and the fields are looked up in the whole output.
    if (drive["bus"]["name"] == "NVMe") {  // the controller's page, printed field by field
      const auto read = CheckStepText(step, lines, at);
      EXPECT_EQ(at, lines.size());
      const json& nvme = step["values"]["nvme"];
      EXPECT_EQ(nvme["model"], ValueAfter(read, "Model"));
      EXPECT_EQ(nvme["serialNumber"], ValueAfter(read, "Serial Number"));
      EXPECT_EQ(nvme["firmwareRevision"], ValueAfter(read, "Firmware Revision"));
      EXPECT_EQ(nvme["model"], Trimmed(drive["model"]));
      continue;
    }
    EXPECT_TRUE(CheckStepText(step, lines, at).empty());
    EXPECT_EQ(at, lines.size());
    // Code 1 is the success code that every test here relies on.
    ASSERT_EQ(step["result"]["code"], 1) << drive["title"];
    const json& table = step["values"]["table"];
    EXPECT_EQ(table["serialNumber"], ValueAfter(lines, "Serial Number"));
    EXPECT_EQ(table["firmwareRevision"], ValueAfter(lines, "Firmware Revision"));
    EXPECT_EQ(table["model"], ValueAfter(lines, "Model Number"));
    EXPECT_EQ(table["worldWideName"], ValueAfter(lines, "World Wide Name"));
    EXPECT_EQ(table["capacityGB"].get<int>(), std::stoi(ValueAfter(lines, "Disk Qty")));
    // The text prints the maximum LBA in hexadecimal, which stoull reads with base 16, with or
    // without a 0x prefix.
    EXPECT_EQ(table["max48"].get<uint64_t>(),
              std::stoull(ValueAfter(lines, "48-bit Command Max Lba"), nullptr, 16));
    // The record the scan made holds the same drive.
    EXPECT_EQ(table["model"], Trimmed(drive["model"]));
  }
}

// The attribute dump's rows: ID, name, raw text, normalized value and threshold columns.
TEST_F(DemoReport, SmartAttributesMatchTheDumpRows) {
  for (const auto& drive : (*report)["drives"]) {
    const json& step = drive["smart"];
    const auto lines = Lines(RunCli("smart " + Quoted(drive["devicePath"])));
    size_t at = 0;
    if (drive["bus"]["name"] == "NVMe") {  // the health log instead of attributes
      const auto read = CheckStepText(step, lines, at);
      EXPECT_EQ(at, lines.size());
      const json& health = step["values"]["health"];
      EXPECT_EQ(std::to_string(health["percentageUsed"].get<int>()) + " %",
                ValueAfter(read, "Percentage Used"));
      // powerOnHours is a JSON string holding the counter's digits, so it is joined to the text
      // directly.
      EXPECT_EQ(health["powerOnHours"].get<std::string>() + " hours",  // a counter: its digits
                ValueAfter(read, "Power On Hours"));
      continue;
    }
    // The return value is dropped because the attribute rows are picked out of the whole output
    // below.
    CheckStepText(step, lines, at);
    EXPECT_EQ(at, lines.size());
    const json& attributes = step["values"]["attributes"];
    ASSERT_FALSE(attributes.empty()) << drive["title"];
    size_t row = 0;
    for (const auto& line : lines) {
      unsigned id = 0;
      // A row is at least 62 characters: a two-digit hex id, two blanks, a 42-character name from
      // column 4, a 14-character raw text from column 46, and then the normalized value and the
      // threshold. For example, a line starting "C2  " gives id 194.
      if (line.size() < 62 || !std::isxdigit(static_cast<unsigned char>(line[0])) ||
          line.compare(2, 2, "  ") != 0 || std::sscanf(line.c_str(), "%2x", &id) != 1)
        continue;
      ASSERT_LT(row, attributes.size());
      const json& attribute = attributes[row++];
      EXPECT_EQ(attribute["id"].get<unsigned>(), id);
      EXPECT_EQ(attribute["name"], Trimmed(line.substr(4, 42)));
      EXPECT_EQ(attribute["rawText"], Trimmed(line.substr(46, 14)));
      std::istringstream columns(line.substr(60));
      // The -1 defaults make a row that lacks these columns fail the comparison.
      int normalized = -1, threshold = -1;
      columns >> normalized >> threshold;
      EXPECT_EQ(attribute["current"].get<int>(), normalized) << line;
      EXPECT_EQ(attribute["threshold"].get<int>(), threshold) << line;
    }
    // Every attribute in the report must have had a row.
    EXPECT_EQ(row, attributes.size()) << drive["title"];
  }
}

TEST_F(DemoReport, VendorPagesMatchTheVendorCommand) {
  for (const auto& drive : (*report)["drives"]) {
    const json& steps = drive["vendor"];
    ASSERT_EQ(steps.size(), 5u);
    const auto lines = Lines(RunCli("vendor " + Quoted(drive["devicePath"])));
    size_t at = 0;
    for (const auto& step : steps) {
      const auto read = CheckStepText(step, lines, at);
      const json& values = step["values"];
      // A step that did not succeed must carry no values.
      if (step["result"]["code"] != 1) {
        EXPECT_TRUE(values.empty()) << step["operation"];
        continue;
      }
      const auto texts = LogTexts(step["log"]);
      if (step["operation"] == "vendor firmware") {
        EXPECT_EQ(values["firmware"], ValueAfter(read, "Vendor Firmware"));
      } else if (step["operation"] == "reserved space") {
        // The reserved space is read from the step's log texts, not from the lines between the log
        // and the result.
        EXPECT_EQ(std::to_string(values["percent"].get<int>()) + " %",
                  ValueAfter(texts, "Available Reserved Space"));
      } else if (step["operation"] == "eeprom") {
        EXPECT_EQ(values["worldWideName"], ValueAfter(read, "EEPROM World Wide Name"));
        EXPECT_EQ(values["serialNumber"], ValueAfter(read, "EEPROM Serial Number"));
        EXPECT_EQ(values["pcbaNumber"], ValueAfter(read, "EEPROM PCBA Number"));
      }
    }
    EXPECT_EQ(at, lines.size());
  }
  // The maker's first drive answers every page, the foreign disk none.
  for (const auto& step : (*report)["drives"][0]["vendor"]) EXPECT_EQ(step["result"]["code"], 1);
  // Drive 2 is the foreign disk, and every one of its vendor steps fails.
  for (const auto& step : (*report)["drives"][2]["vendor"]) EXPECT_NE(step["result"]["code"], 1);
}

// A command's JSON document without its schema version, which it must carry first.
json Piece(const std::string& output) {
  // ordered_json keeps the printed key order, so begin() is the first key printed. Plain json
  // sorts its keys, so it could not check this.
  EXPECT_EQ(nlohmann::ordered_json::parse(output).begin().key(), "schemaVersion");
  json document = json::parse(output);
  EXPECT_EQ(document["schemaVersion"], 3);
  // Erased so the result compares equal to the report's piece, which has no schemaVersion.
  document.erase("schemaVersion");
  return document;
}

// Each command with --json prints the very piece the report holds for the drive.
TEST_F(DemoReport, JsonOptionPrintsTheReportsPieces) {
  const json& drives = (*report)["drives"];
  for (const auto& drive : drives) {
    const std::string path = Quoted(drive["devicePath"]);
    EXPECT_EQ(Piece(RunCli("--json identify " + path)), drive["identify"]);
    EXPECT_EQ(Piece(RunCli("smart --json " + path)), drive["smart"]);
    EXPECT_EQ(Piece(RunCli("vendor " + path + " --json"))["steps"], drive["vendor"]);
    EXPECT_EQ(Piece(RunCli("--json geometry " + path)), drive["geometry"]);
  }
  const json scan = Piece(RunCli("--json"));
  ASSERT_EQ(scan["drives"].size(), drives.size());
  for (size_t i = 0; i < drives.size(); ++i)
    for (const auto& [key, value] : scan["drives"][i].items()) EXPECT_EQ(drives[i][key], value) << key;
  EXPECT_EQ(scan["leftOut"], (*report)["leftOut"]);
  EXPECT_EQ(Piece(RunCli("--json os")), (*report)["os"]);
}

// A drive whose identify fails is in the report with the result code and the log the
// identify command shows, not left out.
TEST(FailedDriveReport, KeepsTheDriveWithItsResultAndLog) {
  const json report = ReadReport("edge-listing");
  const json* failed = nullptr;
  for (const auto& drive : report["drives"])
    if (drive["identify"]["result"]["code"] != 1) failed = &drive;
  ASSERT_NE(failed, nullptr);
  const json& step = (*failed)["identify"];
  EXPECT_NE((*failed)["title"].get<std::string>().find("QUORVAN ZR-128T3A"), std::string::npos);
  EXPECT_FALSE(step["values"].contains("table"));
  EXPECT_FALSE(step["log"].empty());
  const auto lines = Lines(RunCli("--machine edge-listing identify " + Quoted((*failed)["devicePath"])));
  size_t at = 0;
  CheckStepText(step, lines, at);
  EXPECT_EQ(at, lines.size());
  bool red = false;
  // A failure counts as shown in red when any one of its log lines has the colour "#FF0000".
  for (const auto& line : step["log"]) red = red || line["colour"] == "#FF0000";
  EXPECT_TRUE(red) << "the failure's log lines are red";
}

TEST(ReportFile, UnwritableFileIsAnErrorNotAReport) {
  // A folder that cannot exist makes the write fail, and the message is checked in the merged
  // output.
  const std::string output = RunCli("report /nonexistent-dir/report.json");
  EXPECT_NE(output.find("cannot write the report to /nonexistent-dir/report.json"), std::string::npos)
      << output;
}

}  // namespace
