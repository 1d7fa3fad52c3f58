// The speed-test engine on real temporary folders: figures, phases, and that its file never
// stays behind (finished, stopped, or failed on a full file system).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "speedtest/SpeedTestEngine.h"

using speedtest::SpeedTestEngine;
using speedtest::StatusRecord;

namespace {

bool Exists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0;
}

class SpeedTestEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrel-speedtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    hidden = folder + "/.KestrelSpeedTest";
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // Polls as the window does until the test ends; fails the test if the progress ever falls.
  StatusRecord WaitForEnd(SpeedTestEngine& engine) {
    StatusRecord status{};
    double last = 0;
    for (int i = 0; i < 60000 && engine.Status(status); ++i) {
      EXPECT_GE(status.progress, last);
      last = status.progress;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(engine.Status(status)) << "the test did not end within a minute";
    return status;
  }

  std::string folder, hidden;
};

TEST_F(SpeedTestEngineTest, WholeRunGivesBothSpeedsAndLeavesNothing) {
  SpeedTestEngine engine(16 << 20);
  ASSERT_TRUE(engine.Start(folder));
  StatusRecord status{};
  EXPECT_TRUE(engine.Status(status));
  EXPECT_EQ(engine.FilePath(), hidden + "/speedtest.dat");
  const StatusRecord end = WaitForEnd(engine);
  EXPECT_EQ(end.progress, 100);
  EXPECT_GT(end.readMBs, 0);
  EXPECT_GT(end.writeMBs, 0);
  EXPECT_FALSE(Exists(engine.FilePath()));
  EXPECT_FALSE(Exists(hidden));
  // A second test on the same engine runs again from 0.
  ASSERT_TRUE(engine.Start(folder));
  EXPECT_EQ(WaitForEnd(engine).progress, 100);
}

TEST_F(SpeedTestEngineTest, StopEndsTheTestAndRemovesItsFile) {
  SpeedTestEngine engine(1024 << 20);
  ASSERT_TRUE(engine.Start(folder));
  StatusRecord status{};
  while (engine.Status(status) && status.progress == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(Exists(engine.FilePath())) << "the file is written while the test runs";
  EXPECT_FALSE(engine.Start(folder)) << "one test at a time";
  engine.Stop();
  EXPECT_FALSE(engine.Status(status));
  EXPECT_LT(status.progress, 100);
  EXPECT_EQ(status.readMBs, 0);
  EXPECT_EQ(status.writeMBs, 0);
  EXPECT_FALSE(Exists(engine.FilePath()));
  EXPECT_FALSE(Exists(hidden));
}

// A file-size limit makes the file system look full to this process: the write fails part
// way through filling the file.
TEST_F(SpeedTestEngineTest, WriteFailureEndsWithoutSpeedsAndRemovesTheFile) {
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  limited.rlim_cur = 3 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  SpeedTestEngine engine(16 << 20);
  const bool started = engine.Start(folder);
  StatusRecord end{};
  if (started) end = WaitForEnd(engine);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(started);
  EXPECT_LT(end.progress, 25) << "it failed while filling the file";
  EXPECT_EQ(end.readMBs, 0);
  EXPECT_EQ(end.writeMBs, 0);
  EXPECT_FALSE(Exists(engine.FilePath()));
  EXPECT_FALSE(Exists(hidden));
}

TEST_F(SpeedTestEngineTest, RefusesWhatItCannotRunOnAndWritesNothing) {
  struct Case {
    const char* label;
    std::string path;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"missing folder", folder + "/missing", 1 << 20},
      {"relative path", "tmp", 1 << 20},
      {"empty path", "", 1 << 20},
      {"more than the free space", folder, uint64_t{1} << 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SpeedTestEngine engine(c.bytes);
    EXPECT_FALSE(engine.Start(c.path));
    StatusRecord status{1, 1, 1};
    EXPECT_FALSE(engine.Status(status));
    EXPECT_EQ(status.progress, 0);
  }
  EXPECT_FALSE(Exists(hidden));
}

// Anyone may make folders on a data volume: what stands in the place of the test's folder
// or file before it starts is refused, and neither it nor what it points to is touched.
TEST_F(SpeedTestEngineTest, RefusesALinkOrAnotherFilePlantedInItsPlace) {
  const std::string victim = folder + "/victim", victimFile = victim + "/precious.txt";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
  struct Case {
    const char* label;
    std::function<bool()> plant;  // false: the case cannot be set up here
  };
  const std::string file = hidden + "/speedtest.dat";
  const Case cases[] = {
      {"the folder is a link to another folder",
       [&] { return symlink(victim.c_str(), hidden.c_str()) == 0; }},
      {"the folder is a file", [&] { return run("touch '" + hidden + "'"); }},
      {"the file is a link to another file",
       [&] { return mkdir(hidden.c_str(), 0700) == 0 && symlink(victimFile.c_str(), file.c_str()) == 0; }},
      {"the file is a link to nowhere, where it would be made",
       [&] { return mkdir(hidden.c_str(), 0700) == 0 && symlink((victim + "/made").c_str(), file.c_str()) == 0; }},
      {"the file is a hard link of another file",
       [&] { return mkdir(hidden.c_str(), 0700) == 0 && link(victimFile.c_str(), file.c_str()) == 0; }},
      {"the folder is another user's",
       [&] { return geteuid() == 0 && mkdir(hidden.c_str(), 0777) == 0 && chown(hidden.c_str(), 65534, 65534) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(run("rm -rf '" + hidden + "' '" + victim + "' && mkdir '" + victim + "'"));
    std::ofstream(victimFile) << "keep me";
    if (!c.plant()) {
      std::printf("  (not set up here: %s)\n", c.label);
      continue;
    }
    struct stat planted{};
    ASSERT_EQ(lstat(hidden.c_str(), &planted), 0);
    SpeedTestEngine engine(1 << 20);
    EXPECT_FALSE(engine.Start(folder));
    StatusRecord status{};
    EXPECT_FALSE(engine.Status(status));
    EXPECT_EQ(read(victimFile), "keep me");
    EXPECT_FALSE(Exists(victim + "/speedtest.dat"));
    EXPECT_FALSE(Exists(victim + "/made"));
    struct stat after{};
    ASSERT_EQ(lstat(hidden.c_str(), &after), 0) << "what was planted stays";
    EXPECT_EQ(after.st_ino, planted.st_ino);
  }
}

// A folder an earlier test left (the process died) is the test's own: it is used and goes.
TEST_F(SpeedTestEngineTest, ReusesItsOwnFolderLeftByAnEarlierTest) {
  ASSERT_EQ(mkdir(hidden.c_str(), 0700), 0);
  SpeedTestEngine engine(4 << 20);
  ASSERT_TRUE(engine.Start(folder));
  EXPECT_EQ(WaitForEnd(engine).progress, 100);
  EXPECT_FALSE(Exists(hidden));
}

}  // namespace
