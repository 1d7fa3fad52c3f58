// kestrel-cli metrics and the NVMe counters past 64 bits, run as a process on simulated
// machines: a drive whose reads fail is reported as failed rather than left out, the textfile
// is replaced whole, and 128-bit counters keep every digit, their unit and their JSON type.
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/cli/CliProcess.h"

using clitest::CliRun;
using clitest::FileText;
using clitest::TempFolder;
using nlohmann::json;

namespace {

CliRun RunCli(const std::string& arguments) { return clitest::RunCli(KESTREL_CLI, arguments); }

json Machine(const std::string& name) {
  return json::parse(FileText(std::string(KESTREL_SOURCE_DIR) + "/machines/" + name + ".json"));
}

// The value of the sample of `metric` whose labels begin with the device `path`; NaN when
// there is none.
double SampleOf(const std::string& text, const std::string& metric, const std::string& path) {
  std::string escaped;
  for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string start = metric + "{device=\"" + escaped + "\"";
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    return std::stod(line.substr(line.rfind(' ') + 1));
  }
  return std::nan("");
}

TEST(CliMetrics, ADriveWhoseReadsFailIsReportedNotLeftOut) {
  json machine = Machine("demo");
  // SMART READ DATA (and THRESHOLDS) aborted by the maker's drive at PhysicalDrive0.
  machine["disks"][0]["faults"] = json::array({{{"command", 0xB0}, {"kind", "reject"}}});
  TempFolder folder;
  const std::string file = folder.Write("machine.json", machine.dump());
  const CliRun scan = RunCli("--machine " + file + " --json");
  const CliRun run = RunCli("--machine " + file + " metrics");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json drives = json::parse(scan.out)["drives"];
  ASSERT_GE(drives.size(), 4u);
  for (const json& drive : drives) {
    const std::string path = drive["physicalDrivePath"];
    SCOPED_TRACE(path);
    EXPECT_EQ(SampleOf(run.out, "kestrel_drive_info", path), 1);
    const bool failing = path == "\\\\.\\PhysicalDrive0";
    EXPECT_EQ(SampleOf(run.out, "kestrel_drive_read_success", path), failing ? 0 : 1);
    if (failing) {
      EXPECT_TRUE(std::isnan(SampleOf(run.out, "kestrel_drive_temperature_celsius", path)));
    }
  }
  // The info metric names the drive as the scan does, without the fields' padding blanks.
  auto trimmed = [](const json& text) {
    const std::string s = text;
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  const json& first = drives[0];
  EXPECT_NE(run.out.find("kestrel_drive_info{device=\"\\\\\\\\.\\\\PhysicalDrive0\",model=\"" +
                         trimmed(first["model"]) + "\",serial=\"" +
                         trimmed(first["serialNumber"]) + "\""),
            std::string::npos)
      << run.out;
}

// Where the scan lists nothing (no device tree to walk, as on Linux), each drive is found by
// its \\.\PhysicalDriveN path and named by its identify page.
TEST(CliMetrics, DrivesTheScanCannotListAreFoundByTheirPaths) {
  json machine = Machine("edge-nvme");
  machine["deviceTree"] = json::array();
  TempFolder folder;
  const CliRun run = RunCli("--machine " + folder.Write("machine.json", machine.dump()) + " metrics");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const struct {
    const char* path;
    const char* serial;
    int read;  // the third controller keeps no health log
  } drives[] = {{"\\\\.\\PhysicalDrive0", "QV24N1000A17", 1},
                {"\\\\.\\PhysicalDrive1", "BWNVX0051", 1},
                {"\\\\.\\PhysicalDrive2", "BWNVQ0007", 0}};
  for (const auto& drive : drives) {
    SCOPED_TRACE(drive.serial);
    EXPECT_EQ(SampleOf(run.out, "kestrel_drive_info", drive.path), 1);
    EXPECT_NE(run.out.find(std::string("serial=\"") + drive.serial + "\""), std::string::npos)
        << run.out;
    EXPECT_EQ(SampleOf(run.out, "kestrel_drive_read_success", drive.path), drive.read);
  }
  EXPECT_TRUE(std::isnan(SampleOf(run.out, "kestrel_drive_info", "\\\\.\\PhysicalDrive3")));
}

TEST(CliMetrics, TextfileIsReplacedWholeOrNotAtAll) {
  TempFolder folder;
  folder.Write("kestrel.prom", "# an earlier run\n");
  const CliRun printed = RunCli("metrics");
  const CliRun written = RunCli("metrics --textfile " + folder.Path());
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(FileText(folder.Path() + "/kestrel.prom"), printed.out);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "kestrel.prom") << "a temporary file was left";
  }
  EXPECT_EQ(files, 1u);

  const CliRun missing = RunCli("metrics --textfile " + folder.Path() + "/no-such-folder");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot write " + folder.Path() + "/no-such-folder/kestrel.prom"),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(RunCli("metrics --textfile").exitCode, 2);
  EXPECT_EQ(RunCli("metrics --other x").exitCode, 2);
}

// The maker's NVMe drive of edge-nvme with a health log whose data units read are 2^128 - 1
// and written 2^64 (the other fields zero).
std::string NvmeMachineWithHugeCounters(const TempFolder& folder) {
  json machine = Machine("edge-nvme");
  std::string page(128, '0');
  page.replace(64, 32, std::string(32, 'F'));  // bytes 32..47: data units read
  page.replace(96 + 16, 2, "01");               // byte 56: data units written, 2^64
  machine["disks"][0]["faults"] =
      json::array({{{"command", 0x02}, {"kind", "replace"}, {"data", page}}});
  return folder.Write("machine.json", machine.dump());
}

TEST(CliNvmeCounters, CountersPast64BitsKeepTheirDigitsUnitAndJsonType) {
  TempFolder folder;
  const std::string machine = "--machine " + NvmeMachineWithHugeCounters(folder);
  const std::string drive = " '\\\\.\\PhysicalDrive0'";
  const json health = json::parse(RunCli(machine + " --json smart" + drive).out)["values"]["health"];
  EXPECT_EQ(health["dataUnitsRead"], "340282366920938463463374607431768211455");
  EXPECT_EQ(health["dataUnitsWritten"], "18446744073709551616");
  EXPECT_EQ(health["powerCycles"], "0") << "a counter's type does not change with its size";

  // "Data Units Read : N units of 512000 bytes (F U)": F in the unit U is N x 512000 bytes,
  // to the figure's last digit, with at least 1 before the point.
  const CliRun text = RunCli(machine + " smart" + drive);
  const std::regex line(
      "Data Units (Read|Written) : ([0-9]+) units of 512000 bytes \\(([0-9.]+) ([KMGTPEZYRQ]B)\\)\n");
  const std::string units = "KMGTPEZYRQ";
  int seen = 0;
  for (std::sregex_iterator m(text.out.begin(), text.out.end(), line), end; m != end; ++m, ++seen) {
    SCOPED_TRACE((*m)[0].str());
    const double bytes = std::stod((*m)[2].str()) * 512000;
    const double unit = std::pow(1000.0, units.find((*m)[4].str()[0]) + 1);
    const double figure = std::stod((*m)[3].str());
    EXPECT_NEAR(figure, bytes / unit, 0.05 + 1e-12 * figure);  // and the doubles' rounding
    EXPECT_GE(figure, 1);
  }
  EXPECT_EQ(seen, 2) << text.out;

  const CliRun metrics = RunCli(machine + " metrics");
  EXPECT_NEAR(SampleOf(metrics.out, "kestrel_drive_read_bytes_total", "\\\\.\\PhysicalDrive0") /
                  (std::pow(2.0, 128) * 512000), 1, 1e-9);
  EXPECT_NEAR(SampleOf(metrics.out, "kestrel_drive_written_bytes_total", "\\\\.\\PhysicalDrive0") /
                  (std::pow(2.0, 64) * 512000), 1, 1e-9);
}

}  // namespace
