// A writer killed at random points, hundreds of times: the database stays whole and loses
// at most the sample that was being written. POSIX only (fork and SIGKILL).
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "history/HistoryStore.h"
#include "tests/history/HistoryFixture.h"

namespace {

using KillWhileWritingTest = test::HistoryFolder;

const DriveKey kDrive{"QUORVAN ZR-256T3A", "QV23A0456781", 0};
constexpr int64_t kStep = 6 * 3600;  // six hours per sample: the retention has work often

// The child: writes samples numbered from `next` on (the number is the power-on hours),
// telling the parent each number once it is committed, until it is killed.
[[noreturn]] void WriteUntilKilled(const std::string& path, int acknowledge, int64_t next) {
  HistoryStore store;
  if (store.Open(path) != HistoryOutcome::Ok) _exit(3);
  for (;; ++next) {
    HistorySample sample = test::SampleAt(next * kStep, next % 90);
    sample[Measure::PowerOnHours] = next;
    sample.raw = {{"09", static_cast<uint64_t>(next)}, {"C2", 40}};
    if (store.Write(kDrive, sample) != HistoryOutcome::Ok) _exit(4);
    if (write(acknowledge, &next, sizeof next) != sizeof next) _exit(5);
  }
}

// Samples in the database: the highest number and how many there are (summaries count
// the samples they took in).
void Tally(const std::string& path, int64_t& highest, int64_t& count) {
  SqliteDatabase db;
  ASSERT_EQ(db.Open(path, true), 0);
  highest = test::CountOf(db,
                          "SELECT max(coalesce((SELECT max(power_on_hours) FROM samples), 0), "
                          "coalesce((SELECT max(power_on_hours_max) FROM summaries), 0))");
  count = test::CountOf(db,
                        "SELECT (SELECT count(*) FROM samples) + "
                        "(SELECT coalesce(sum(count), 0) FROM summaries)");
}

TEST_F(KillWhileWritingTest, IntegrityHoldsAndOnlyTheSampleInFlightIsLost) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicroseconds(0, 12000);
  {
    HistoryStore made;  // the writers find the tables there
    ASSERT_EQ(made.Open(DbPath()), HistoryOutcome::Ok);
  }
  int64_t highest = 0, count = 0;
  for (int round = 0; round < 300; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      WriteUntilKilled(DbPath(), pipeEnds[1], highest + 1);
    }
    close(pipeEnds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "round " << round << ": the writer stopped with " << WEXITSTATUS(status);
    int64_t acknowledged = highest, number;
    while (read(pipeEnds[0], &number, sizeof number) == sizeof number) acknowledged = number;
    close(pipeEnds[0]);

    ASSERT_EQ(test::IntegrityOf(DbPath()), "ok") << "round " << round;
    Tally(DbPath(), highest, count);
    // Every acknowledged sample is there; beyond it at most the one in flight.
    ASSERT_GE(highest, acknowledged) << "round " << round;
    ASSERT_LE(highest, acknowledged + 1) << "round " << round;
    ASSERT_EQ(count, highest) << "round " << round << ": a sample is missing or doubled";
  }
  EXPECT_GT(highest, 300);  // the writers got to write, not only to open
}

}  // namespace
#endif
