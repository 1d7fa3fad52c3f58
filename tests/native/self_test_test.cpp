// The drive's own self-tests on the simulated machine: tests that pass, fail at an LBA, are
// aborted, are cut short by a pulled drive; drives that do not offer them get no self-test
// command (the drive's journal says what it received); the NVMe route needs Windows 10
// version 1903.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SimFixture.h"
#include "platform/sim/HotPlug.h"

namespace {

using test::kDrive0;

// One SATA disk with S.M.A.R.T.; `selfTest` is the disk's "selfTest" member (empty: none).
sim::Machine& UseAtaDisk(const std::string& selfTest) {
  std::string members =
      R"("identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV1", "max48": 500118192},)"
      R"( "smart": {"attributes": [{"id": 9, "raw": 1200}]})";
  // The member is added only when given; with none the disk offers no self-tests, as the
  // unsupported tests below rely on.
  if (!selfTest.empty()) members += R"(, "selfTest": )" + selfTest;
  return test::UseOneDisk(members);
}

// One NVMe disk; `selfTest` as above.
sim::Machine& UseNvmeDisk(const std::string& selfTest, uint32_t build = 19045) {
  // An NVMe disk at PhysicalDrive0 with no ATA routes; the "selfTest" member, when given, is added
  // before the object closes.
  std::string disk = R"({"id": "n0", "paths": ["\\\\.\\PhysicalDrive0"], "bus": "NVMe", "routes": [],)"
                     R"( "nvme": {"model": "QUORVAN NV-1000Q4", "serial": "QV24N1000A17",)"
                     R"( "namespaceBlocks": 1953525168})";
  if (!selfTest.empty()) disk += R"(, "selfTest": )" + selfTest;
  sim::Machine& machine = test::UseMachine(R"({"disks": [)" + disk + "}]}");
  // The Windows build is set after the machine is made; 19045 is accepted, while 17763 is refused
  // below as older than version 1903.
  machine.system.version.build = build;
  return machine;
}

// Moves only the simulated clock, so timed self-tests finish without waiting; tests marked
// real-time ignore it.
void Advance(double seconds) { sim::Current().clock.AdvanceSeconds(seconds); }

// Commands of the SMART self-test subcommands and READ LOG EXT that reached the ATA drive.
int SelfTestCommandsReceived(const std::string& diskId) {
  int count = 0;
  // Walks what the drive itself received, so a start or log read that is refused before sending
  // leaves the count unchanged.
  for (const auto& record : sim::Current().Disk(diskId)->drive.received)
    if ((record.command == 0xB0 && (record.features == 0xD4 || record.features == 0xD5)) ||
        record.command == 0x2F)
      ++count;
  return count;
}

int NvmeSelfTestCommandsReceived() {
  int count = 0;
  // NVMe commands are counted from the machine's journal by their event text rather than from a
  // drive's received list.
  for (const auto& entry : sim::Current().journal)
    if (entry.event.find("NVMe Device Self-test") != std::string::npos) ++count;
  return count;
}

struct Ata {
  DiskDevice device;
  CommandLog log;
  _COMMAND_ROUTE route = test::SataRoute();
  ResultCode Start(SelfTestKind kind) { return device.AtaSelfTestStart(kDrive0, "", log, route, kind); }
  // Checks the result against `expected`, printing the command log on a mismatch, and returns the
  // status even when the call failed so tests can inspect it.
  _SELF_TEST_STATUS Status(ResultCode expected = Result::Pass) {
    _SELF_TEST_STATUS status;
    EXPECT_EQ(device.AtaSelfTestStatus(kDrive0, log, route, status), expected) << test::LogText(log);
    return status;
  }
  _SELF_TEST_LOG Log() {
    _SELF_TEST_LOG selfTestLog;
    EXPECT_EQ(device.AtaSelfTestLog(kDrive0, log, route, selfTestLog), Result::Pass) << test::LogText(log);
    return selfTestLog;
  }
};

TEST(AtaSelfTest, ShortTestRunsInSimulatedTimeAndPasses) {
  // 120 seconds must read back as 2 short minutes and 5400 as 90 extended minutes.
  UseAtaDisk(R"({"shortSeconds": 120, "extendedSeconds": 5400, "powerOnHours": 4000})");
  Ata ata;
  _SELF_TEST_STATUS status = ata.Status();
  EXPECT_TRUE(status.supported);
  EXPECT_EQ(status.shortMinutes, 2);
  EXPECT_EQ(status.extendedMinutes, 90);
  EXPECT_FALSE(status.running);
  ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass) << test::LogText(ata.log);
  // Halfway through the 120 seconds the drive reports 50 % done.
  Advance(60);
  status = ata.Status();
  EXPECT_TRUE(status.running);
  EXPECT_EQ(status.progressPercent, 50);
  // 121 seconds in all passes the 120-second length, so the test has ended with status 0.
  Advance(61);
  status = ata.Status();
  EXPECT_FALSE(status.running);
  EXPECT_EQ(status.lastStatus, 0);
  const _SELF_TEST_LOG log = ata.Log();
  EXPECT_FALSE(log.extended);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].test, 1);
  EXPECT_EQ(log.entries[0].result, 0);
  // The entry takes the fixture's power-on hours.
  EXPECT_EQ(log.entries[0].powerOnHours, 4000u);
  EXPECT_FALSE(log.entries[0].failingLbaValid);
  // The drive received EXECUTE OFF-LINE IMMEDIATE with LBA low 01h in off-line mode.
  int starts = 0;
  for (const auto& r : sim::Current().Disk("d0")->drive.received)
    if (r.command == 0xB0 && r.features == 0xD4) {
      ++starts;
      EXPECT_EQ(r.lbaLow, 0x01);
      EXPECT_EQ(r.lbaMid, 0x4F);
      EXPECT_EQ(r.lbaHigh, 0xC2);
    }
  EXPECT_EQ(starts, 1);
}

// A machine for scripts that watch the window: the test takes real seconds, whatever the
// simulated clock does.
TEST(AtaSelfTest, ARealTimeTestTakesRealSeconds) {
  UseAtaDisk(R"({"shortSeconds": 0.4, "realTime": true})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass) << test::LogText(ata.log);
  Advance(3600);
  EXPECT_TRUE(ata.Status().running) << "the simulated clock ended a real-time test";
  // 500 ms of real time passes the 0.4-second length that an hour of simulated time did not end.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const _SELF_TEST_STATUS status = ata.Status();
  EXPECT_FALSE(status.running);
  EXPECT_EQ(status.lastStatus, 0);
}

TEST(AtaSelfTest, ExtendedTestFailsAtItsLba) {
  // failAt 0.25 ends the 3600-second test after 900 seconds, so by 1000 seconds it has failed with
  // status 7.
  UseAtaDisk(R"({"extendedSeconds": 3600, "failLba": 123456789, "failAt": 0.25})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Extended), Result::Pass);
  Advance(1000);
  const _SELF_TEST_STATUS status = ata.Status();
  EXPECT_FALSE(status.running);
  EXPECT_EQ(status.lastStatus, 7);
  const _SELF_TEST_LOG log = ata.Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].test, 2);
  EXPECT_EQ(log.entries[0].result, 7);
  // Three quarters left shows as 80 because the entry holds remaining work in whole tens.
  EXPECT_EQ(log.entries[0].remainingPercent, 80);
  ASSERT_TRUE(log.entries[0].failingLbaValid);
  EXPECT_EQ(log.entries[0].failingLba, 123456789u);
}

TEST(AtaSelfTest, AbortAndARunningTestRefusesAnother) {
  UseAtaDisk(R"({"extendedSeconds": 3600})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Extended), Result::Pass);
  Advance(100);
  // 100 seconds into the extended test, a second start is refused without reaching the drive.
  EXPECT_EQ(ata.Start(SelfTestKind::Short), Result::SelfTestAlreadyRunning);
  EXPECT_NE(test::LogText(ata.log).find("abort it before starting another"), std::string::npos);
  EXPECT_EQ(SelfTestCommandsReceived("d0"), 1) << "the refused start sent nothing";
  ASSERT_EQ(ata.Start(SelfTestKind::Abort), Result::Pass);
  EXPECT_FALSE(ata.Status().running);
  EXPECT_EQ(ata.Status().lastStatus, 1);
  const _SELF_TEST_LOG log = ata.Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].result, 1);
  // Under three percent done still shows 100 % remaining in tens.
  EXPECT_EQ(log.entries[0].remainingPercent, 100);
}

TEST(AtaSelfTest, ADriveWithoutSelfTestsGetsNoSelfTestCommand) {
  UseAtaDisk("");
  Ata ata;
  // The status read fails as unsupported and reports supported as false.
  const _SELF_TEST_STATUS status = ata.Status(Result::SelfTestNotSupported);
  EXPECT_FALSE(status.supported);
  EXPECT_EQ(ata.Start(SelfTestKind::Short), Result::SelfTestNotSupported);
  EXPECT_NE(test::LogText(ata.log).find("offers no self-tests"), std::string::npos);
  _SELF_TEST_LOG log;
  EXPECT_EQ(ata.device.AtaSelfTestLog(kDrive0, ata.log, ata.route, log), Result::SelfTestNotSupported);
  // Neither the refused start nor the refused log read put a counted command on the wire.
  EXPECT_EQ(SelfTestCommandsReceived("d0"), 0);
}

TEST(AtaSelfTest, TheExtendedLogIsReadWhereTheDriveHasIt) {
  // 70000000000 exceeds 2^32 (4294967296), so only the extended log's 48-bit field can carry it;
  // failAt 0.5 fails the test 30 seconds in.
  UseAtaDisk(R"({"shortSeconds": 60, "failLba": 70000000000, "failAt": 0.5, "extendedLog": true})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass);
  Advance(60);
  const _SELF_TEST_LOG log = ata.Log();
  EXPECT_TRUE(log.extended);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].failingLba, 70000000000u) << "a failing LBA past 32 bits";
  bool readLogExt = false;
  for (const auto& r : sim::Current().Disk("d0")->drive.received) readLogExt |= r.command == 0x2F;
  // The extended log was fetched with READ LOG EXT rather than through SMART.
  EXPECT_TRUE(readLogExt);
}

TEST(AtaSelfTest, ADrivePulledWhileItsTestRuns) {
  UseAtaDisk(R"({"extendedSeconds": 3600})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Extended), Result::Pass);
  Advance(600);
  ASSERT_TRUE(sim::PullDisk(sim::Current(), "d0"));
  _SELF_TEST_STATUS status;
  // Preset to true so the test sees the failed read clear it.
  status.supported = true;
  EXPECT_EQ(ata.device.AtaSelfTestStatus(kDrive0, ata.log, ata.route, status), Result::OpenDeviceFailed);
  EXPECT_FALSE(status.supported) << "a failed read reports nothing offered";
  ASSERT_TRUE(sim::PlugDisk(sim::Current(), "d0"));
  EXPECT_FALSE(ata.Status().running);
  const _SELF_TEST_LOG log = ata.Log();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].result, 2) << "interrupted by the power loss";
  // 600 of 3600 seconds done leaves about 83 %, which shows as 90 in tens.
  EXPECT_EQ(log.entries[0].remainingPercent, 90);
}

TEST(AtaSelfTest, TheLogKeepsTheNewest21Tests) {
  UseAtaDisk(R"({"shortSeconds": 60})");
  Ata ata;
  // 23 tests in a 21-slot log push the two oldest out; each test takes 60 seconds and the hour
  // between gives it its own hours.
  for (int i = 0; i < 23; ++i) {
    ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass);
    Advance(3600);  // one hour a test: each entry has its own hours
  }
  const _SELF_TEST_LOG log = ata.Log();
  ASSERT_EQ(log.entries.size(), 21u);
  for (size_t i = 1; i < log.entries.size(); ++i)
    EXPECT_EQ(log.entries[i - 1].powerOnHours, log.entries[i].powerOnHours + 1) << i;
}

TEST(AtaSelfTest, PastTestsOfTheFixtureComeBeforeNewOnes) {
  // The "past" array is listed oldest first: the failed extended test ends up last in the
  // newest-first log, and the aborted short test, which gives no hours, takes the drive's 2210.
  UseAtaDisk(R"({"shortSeconds": 60, "powerOnHours": 2210, "past": [)"
             R"({"test": "extended", "end": "failed", "remainingPercent": 60,)"
             R"( "powerOnHours": 2150, "failingLba": 48213771},)"
             R"({"test": "short", "end": "aborted", "remainingPercent": 90}]})");
  Ata ata;
  ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass);
  Advance(61);
  const _SELF_TEST_LOG log = ata.Log();
  ASSERT_EQ(log.entries.size(), 3u);  // newest first
  EXPECT_EQ(log.entries[0].test, 1);
  EXPECT_FALSE(log.entries[0].failingLbaValid);
  EXPECT_EQ(log.entries[1].remainingPercent, 90);
  EXPECT_EQ(log.entries[1].powerOnHours, 2210u);  // the drive's hours where none are given
  EXPECT_EQ(log.entries[2].test, 2);
  EXPECT_EQ(log.entries[2].remainingPercent, 60);
  EXPECT_EQ(log.entries[2].powerOnHours, 2150u);
  ASSERT_TRUE(log.entries[2].failingLbaValid);
  EXPECT_EQ(log.entries[2].failingLba, 48213771u);

  // An unknown end, an unknown test or more than 100 % remaining each make the fixture throw.
  for (const char* past : {R"([{"end": "lost"}])", R"([{"test": "conveyance"}])",
                           R"([{"remainingPercent": 101}])"}) {
    SCOPED_TRACE(past);
    EXPECT_THROW(UseAtaDisk(std::string(R"({"past": )") + past + "}"), std::runtime_error);
  }
}

struct Nvme {
  DiskDevice device;
  CommandLog log;
  // Passed straight through as the route argument; the 1809 case below sets it to false.
  bool route = true;
  ResultCode Start(SelfTestKind kind, const std::string& serial = "") {
    return device.NvmeSelfTestStart(kDrive0, serial, log, route, kind);
  }
  ResultCode Read(_SELF_TEST_STATUS& status, _SELF_TEST_LOG& selfTestLog) {
    return device.NvmeSelfTestStatus(kDrive0, log, route, status, selfTestLog);
  }
};

TEST(NvmeSelfTest, ShortTestFailsAtItsLbaAndExtendedIsAborted) {
  // failAt 0.5 fails the 100-second short test at 50 seconds; 600 seconds reads back as 10
  // extended minutes.
  UseNvmeDisk(R"({"shortSeconds": 100, "extendedSeconds": 600, "failLba": 4242, "failAt": 0.5})");
  Nvme nvme;
  _SELF_TEST_STATUS status;
  _SELF_TEST_LOG log;
  ASSERT_EQ(nvme.Read(status, log), Result::Pass) << test::LogText(nvme.log);
  EXPECT_TRUE(status.supported);
  EXPECT_EQ(status.extendedMinutes, 10);
  EXPECT_TRUE(log.entries.empty());
  ASSERT_EQ(nvme.Start(SelfTestKind::Short), Result::Pass) << test::LogText(nvme.log);
  Advance(20);
  ASSERT_EQ(nvme.Read(status, log), Result::Pass);
  EXPECT_TRUE(status.running);
  EXPECT_EQ(status.runningTest, 1);
  // 20 of 100 seconds gives 20 %.
  EXPECT_EQ(status.progressPercent, 20);
  EXPECT_EQ(nvme.Start(SelfTestKind::Extended), Result::SelfTestAlreadyRunning);
  // 60 seconds in all passes the 50-second failure point.
  Advance(40);
  ASSERT_EQ(nvme.Read(status, log), Result::Pass);
  EXPECT_FALSE(status.running);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].result, 7);
  EXPECT_EQ(log.entries[0].segment, 2);
  ASSERT_TRUE(log.entries[0].failingLbaValid);
  EXPECT_EQ(log.entries[0].failingLba, 4242u);

  ASSERT_EQ(nvme.Start(SelfTestKind::Extended), Result::Pass);
  Advance(10);
  // Ten seconds into the extended test it is aborted, and its entry comes first.
  ASSERT_EQ(nvme.Start(SelfTestKind::Abort), Result::Pass);
  ASSERT_EQ(nvme.Read(status, log), Result::Pass);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].test, 2);
  EXPECT_EQ(log.entries[0].result, 1) << "aborted by a Device Self-test command";
  // The short start, the extended start and the abort; the refused extended start sent nothing,
  // and log reads are not counted.
  EXPECT_EQ(NvmeSelfTestCommandsReceived(), 3);
}

TEST(NvmeSelfTest, NothingIsSentWhereItIsNotOffered) {
  struct Case {
    const char* label;
    const char* selfTest;
    uint32_t build;
    bool route;
    ResultCode expected;
    const char* logged;
  } cases[] = {
      {"OACS without Device Self-test", "", 19045, true, Result::SelfTestNotSupported,
       "offers no Device Self-test"},
      {"Windows 10 version 1809", R"({"shortSeconds": 60})", 17763, false,
       Result::SelfTestNeedsNewerWindows, "needs Windows 10 version 1903"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case builds its own machine, so the journal count starts at zero for it.
    UseNvmeDisk(c.selfTest, c.build);
    Nvme nvme;
    nvme.route = c.route;
    EXPECT_EQ(nvme.Start(SelfTestKind::Short), c.expected);
    EXPECT_NE(test::LogText(nvme.log).find(c.logged), std::string::npos) << test::LogText(nvme.log);
    EXPECT_EQ(NvmeSelfTestCommandsReceived(), 0);
  }
}

TEST(NvmeSelfTest, AnotherDriveAtThePathGetsNothing) {
  UseNvmeDisk(R"({"shortSeconds": 60})");
  Nvme nvme;
  // A serial that is not the drive's refuses the start before any command is sent; the drive's own
  // serial sends one.
  EXPECT_EQ(nvme.Start(SelfTestKind::Short, "QV-OTHER"), Result::SerialNumberMismatch);
  EXPECT_EQ(NvmeSelfTestCommandsReceived(), 0);
  EXPECT_EQ(nvme.Start(SelfTestKind::Short, "QV24N1000A17"), Result::Pass);
  EXPECT_EQ(NvmeSelfTestCommandsReceived(), 1);
}

TEST(NvmeSelfTest, ADrivePulledWhileItsTestRuns) {
  UseNvmeDisk(R"({"extendedSeconds": 600})");
  Nvme nvme;
  ASSERT_EQ(nvme.Start(SelfTestKind::Extended), Result::Pass);
  Advance(60);
  ASSERT_TRUE(sim::PullDisk(sim::Current(), "n0"));
  _SELF_TEST_STATUS status;
  _SELF_TEST_LOG log;
  // While the drive is out the read fails; once it is back the test no longer runs and its entry
  // reads result 2.
  EXPECT_EQ(nvme.Read(status, log), Result::OpenDeviceFailed);
  ASSERT_TRUE(sim::PlugDisk(sim::Current(), "n0"));
  ASSERT_EQ(nvme.Read(status, log), Result::Pass);
  EXPECT_FALSE(status.running);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].result, 2) << "aborted by the controller's reset";
}

TEST(NvmeSelfTest, RefusalsAndShortAnswersAreResults) {
  struct Case {
    const char* label;
    const char* faults;
    ResultCode expected;
    const char* logged;
  } cases[] = {
      {"the controller refuses", R"([{"command": 20, "kind": "reject"}])", Result::SelfTestRefused,
       "NVMe status 0x001"},
      {"the call fails", R"([{"command": 20, "kind": "fail", "error": 1117}])", Result::NvmeQueryFailed,
       "(error 1117)"},
      {"half the answer", R"([{"command": 20, "kind": "short"}])", Result::NvmeReplyTooShort,
       "bytes returned of 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::Machine& machine = UseNvmeDisk(R"({"shortSeconds": 60})");
    // The fault list is parsed as part of a one-disk machine description, and only its faults are
    // copied onto disk n0 of the machine in use.
    auto parsed = sim::ParseMachine(std::string(R"({"disks": [{"id": "x", "paths": ["y"], "faults": )") +
                                    c.faults + "}]}");
    machine.Disk("n0")->faults = parsed->Disk("x")->faults;
    Nvme nvme;
    // A rejection, a failed call and a short reply each map to their own result, and the log names
    // the NVMe status, the error code or the returned size.
    EXPECT_EQ(nvme.Start(SelfTestKind::Short), c.expected);
    EXPECT_NE(test::LogText(nvme.log).find(c.logged), std::string::npos) << test::LogText(nvme.log);
  }
}

}  // namespace

// The program a person watches turns every drive's tests to real seconds, ATA and NVMe alike.
TEST(SelfTestInRealTime, TheWatchedProgramRunsEveryDrivesTestInRealSeconds) {
  {
    // Marks the whole machine for real seconds, so a disk without "realTime" still ignores the
    // simulated hour below; each block builds its own machine.
    sim::RunSelfTestsInRealTime(UseAtaDisk(R"({"shortSeconds": 0.4})"));
    Ata ata;
    ASSERT_EQ(ata.Start(SelfTestKind::Short), Result::Pass) << test::LogText(ata.log);
    Advance(3600);
    EXPECT_TRUE(ata.Status().running) << "ATA: the simulated clock ended a real-time test";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(ata.Status().running);
  }
  {
    sim::RunSelfTestsInRealTime(UseNvmeDisk(R"({"shortSeconds": 0.4})"));
    Nvme nvme;
    _SELF_TEST_STATUS status;
    _SELF_TEST_LOG log;
    ASSERT_EQ(nvme.Start(SelfTestKind::Short), Result::Pass) << test::LogText(nvme.log);
    // An hour of simulated time leaves the NVMe test running; only the 500 ms of real time ends
    // it.
    Advance(3600);
    ASSERT_EQ(nvme.Read(status, log), Result::Pass);
    EXPECT_TRUE(status.running) << "NVMe: the simulated clock ended a real-time test";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(nvme.Read(status, log), Result::Pass);
    EXPECT_FALSE(status.running);
  }
}
