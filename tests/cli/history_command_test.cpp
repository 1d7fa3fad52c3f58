// kestrel-cli history reads the database while another process writes to it, in each of
// its forms, and refuses what it cannot read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "history/HistoryStore.h"
#include "history/UtcTime.h"
#include "tests/cli/CliProcess.h"

namespace {

// Unlike clitest::CliRun, this keeps a single string, so a search finds text printed on either
// stream; the JSON tests parse it whole, so they also require standard error to be empty when the
// command succeeds.
struct CliRun {
  int exitCode = -1;
  std::string output;  // standard output, then standard error
};

// Runs the program that KESTREL_CLI names, with the arguments as the shell reads them, and appends
// standard error after standard output.
CliRun RunCli(const std::string& arguments) {
  const clitest::CliRun run = clitest::RunCli(KESTREL_CLI, arguments);
  return {run.exitCode, run.out + run.err};
}

// The third field is the one printed as the namespace column in the CSV form and as "ns 1" in the
// text form.
const DriveKey kSata{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
const DriveKey kNvme{"QUORVAN NV-1T", "QN0001", 1};
// Sample times are seconds after this instant: kStart + 3600 is printed one hour later in the JSON
// rows.
const int64_t kStart = *ParseUtc("2026-11-01");

class HistoryCommandTest : public ::testing::Test {
 protected:
  // Writes three hourly samples for each drive. For example, i = 2 gives utc kStart + 7200,
  // temperature 32 and raw C2 = 32.
  void SetUp() override {
    // A file per test and process: ctest runs the tests side by side.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (std::filesystem::temp_directory_path() /
             ("kestrel-cli-history-" + std::string(info->name()) + "-" + std::to_string(getpid()) +
              ".db"))
                .string();
    // Clears the database and its -wal and -shm companions, so the test always starts from exactly
    // these six rows.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    HistoryStore store;
    ASSERT_EQ(store.Open(path_), HistoryOutcome::Ok);
    for (int i = 0; i < 3; ++i) {
      HistorySample sample;
      sample.utc = kStart + i * 3600;
      sample[Measure::Temperature] = 30 + i;
      sample.raw = {{"C2", static_cast<uint64_t>(30 + i)}};
      ASSERT_EQ(store.Write(kSata, sample), HistoryOutcome::Ok);
      // This is set after the SATA write, and the sample is rebuilt on each pass, so only the NVMe
      // rows carry critical_warning.
      sample[Measure::CriticalWarning] = 0;
      ASSERT_EQ(store.Write(kNvme, sample), HistoryOutcome::Ok);
    }
  }
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  }
  // The single quotes keep a temporary path that holds blanks as one shell argument.
  std::string Db() const { return " --db '" + path_ + "'"; }
  std::string path_;
};

// Ends the writer however the test ends (a writer left behind would hold ctest's pipe).
struct KilledAtEnd {
  pid_t pid;
  // In the child, pid is 0, so nothing is killed. A fork that fails gives -1, which is skipped
  // here and caught by the ASSERT. In the parent, the child is killed and reaped even when an
  // ASSERT returns early.
  ~KilledAtEnd() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST_F(HistoryCommandTest, ReadsWhileAnotherProcessWrites) {
  const KilledAtEnd writer{fork()};
  ASSERT_GE(writer.pid, 0);
  if (writer.pid == 0) {
    HistoryStore store;
    // _exit keeps the child from going on into the rest of the test and into gtest's teardown.
    if (store.Open(path_) != HistoryOutcome::Ok) _exit(3);
    // Samples start ten hours after the fixture's rows and are a minute apart. The loop runs until
    // the parent kills the child, and write failures are not checked.
    for (int64_t utc = kStart + 10 * 3600;; utc += 60) {
      HistorySample sample;
      sample.utc = utc;
      sample[Measure::Temperature] = 40;
      store.Write(kSata, sample);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  size_t seen = 0;
  for (int read = 0; read < 10; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    const CliRun run = RunCli("history --json" + Db());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto document = nlohmann::json::parse(run.output);
    const size_t rows = document["rows"].size();
    // Row counts must never shrink from one read to the next, or a read saw a partial or older
    // state.
    EXPECT_GE(rows, seen);  // each read sees a whole, later commit
    seen = rows;
  }
  // The fixture wrote 3 + 3 = 6 rows, so more than six means some read picked up the writer's
  // commits.
  EXPECT_GT(seen, 6u);  // the writer's samples were seen, not only the first six
}

TEST_F(HistoryCommandTest, EachFormAndFilter) {
  // The serial is given in lower case, and --since excludes the 00:00 sample, leaving the 01:00
  // and 02:00 rows with the earliest first.
  CliRun run = RunCli("history qv23a0456781 --since 2026-11-01T01:00:00Z --json" + Db());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto document = nlohmann::json::parse(run.output);
  EXPECT_EQ(document["format"], 1);
  EXPECT_EQ(document["schemaVersion"], 3);          // the JSON's layout
  EXPECT_EQ(document["databaseSchemaVersion"], 3);  // the database's tables
  ASSERT_EQ(document["rows"].size(), 2u);
  const auto& row = document["rows"][0];
  EXPECT_EQ(row["serial"], "QV23A0456781");
  EXPECT_EQ(row["utc"], "2026-11-01T01:00:00Z");
  EXPECT_EQ(row["span"], "sample");
  EXPECT_EQ(row["values"]["temperature"], 31);
  EXPECT_EQ(row["raw"]["C2"], "31");  // a raw value is a counter: its digits

  run = RunCli("history 'QUORVAN NV-1T' --csv" + Db());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.rfind("model,serial,namespace,utc,span,count,temperature,", 0), 0u)
      << run.output;
  EXPECT_NE(
      run.output.find("\n\"QUORVAN NV-1T\",\"QN0001\",1,2026-11-01T02:00:00Z,sample,1,32,32,32,"),
      std::string::npos)
      << run.output;
  // Four newlines: the header plus the three rows of the named drive only.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 4);

  run = RunCli("history" + Db());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(
                "2026-11-01T00:00:00Z  QUORVAN ZR-256T3A  QV23A0456781  sample  temperature=30"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("QN0001  ns 1  sample  temperature=30  critical_warning=0"),
            std::string::npos)
      << run.output;
}

TEST_F(HistoryCommandTest, RefusesWhatItCannotRead) {
  struct Case {
    const char* arguments;
    int exitCode;
  };
  const std::string missing = " --db '" + path_ + ".missing'";
  // Each malformed argument list is a usage error with exit code 2.
  for (const Case& c : {Case{"history --since yesterday", 2}, Case{"history a b", 2},
                        Case{"history --json --csv", 2}, Case{"history --bogus", 2}}) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(RunCli(c.arguments + Db()).exitCode, c.exitCode);
  }
  const CliRun run = RunCli("history" + missing);
  // A missing database is a different failure, with exit code 1.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("cannot open"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(path_ + ".missing"));  // reading makes no file
}

}  // namespace
