// Faults that take real time: an open that blocks, a control call or an ATA command that
// takes seconds. The caller's thread waits; the machine stays free for other threads
// (the window's thread keeps calling it while a drive thread waits on a slow drive).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "SimFixture.h"
#include "platform/sim/HotPlug.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr double kStall = 0.3;     // the faults' real time in these tests
// What a stall is seen to take at least: under Wine the sleep and the clock that times it
// come from different sources, and a 0.3 s sleep was timed at 0.2996 s.
constexpr double kStallSeen = kStall - 0.01;
constexpr double kPrompt = 0.15;   // what a call without a stall takes at most, even on a busy machine

HANDLE Open(const char* path = test::kDrive0) {
  return os::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
}

bool Identify() {
  DiskDevice device;
  CommandLog log;
  auto route = test::SataRoute();
  _IDENTIFY identify;
  return device.Identify(test::kDrive0, log, route, identify) == 1;
}

bool Geometry() {
  HANDLE handle = Open();
  DISK_GEOMETRY geometry = {};
  DWORD returned = 0;
  const BOOL done = os::DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0,
                                        &geometry, sizeof(geometry), &returned, nullptr);
  os::CloseHandle(handle);
  return done != FALSE;
}

bool OpenAndClose() {
  HANDLE handle = Open();
  if (handle == INVALID_HANDLE_VALUE) return false;
  os::CloseHandle(handle);
  return true;
}

std::string Disk(const std::string& faults) {
  return R"("identify": {"model": "QUORVAN ZR-256T3A", "serial": "QV1", "max48": 500118192},
            "geometry": {"cylinders": 1000}, "faults": [)" + faults + "]";
}

TEST(RealTimeFault, TheCallerWaitsWhereTheFaultStrikes) {
  struct Case {
    const char* label;
    std::string faults;
    std::function<bool()> call;
    bool slow;
  };
  const Case cases[] = {
      {"identify stalls", R"({"kind": "stall", "command": "0xEC", "realSeconds": 0.3})", Identify, true},
      {"any command stalls", R"({"kind": "stall", "realSeconds": 0.3})", Identify, true},
      {"another command's stall", R"({"kind": "stall", "command": "0xB0", "realSeconds": 0.3})",
       Identify, false},
      {"every control call stalls", R"({"site": "ioctl", "kind": "stall", "realSeconds": 0.3})",
       Geometry, true},
      {"the open blocks", R"({"site": "open", "kind": "stall", "realSeconds": 0.3})", OpenAndClose, true},
      {"simulated time only", R"({"site": "open", "kind": "stall", "seconds": 30})", OpenAndClose, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::UseOneDisk(Disk(c.faults));
    const auto start = Clock::now();
    EXPECT_TRUE(c.call());
    const double took = SecondsSince(start);
    if (c.slow) {
      EXPECT_GE(took, kStallSeen);
    } else {
      EXPECT_LT(took, kPrompt);
    }
    EXPECT_EQ(sim::Current().OpenHandleCount(), 0u);
  }
}

TEST(RealTimeFault, StallsAsOftenAsTheRuleSaysAndMovesTheSimulatedClock) {
  auto& machine = test::UseOneDisk(
      Disk(R"({"kind": "stall", "command": "0xEC", "seconds": 5, "realSeconds": 0.3, "times": 1})"));
  auto start = Clock::now();
  const double simStart = machine.clock.Seconds();
  ASSERT_TRUE(Identify());
  EXPECT_GE(SecondsSince(start), kStallSeen);
  EXPECT_GE(machine.clock.Seconds() - simStart, 5.0);
  start = Clock::now();
  ASSERT_TRUE(Identify());
  EXPECT_LT(SecondsSince(start), kPrompt) << "the rule fired once only";
}

// While one thread waits in a blocked open, another thread's calls run at once: the wait
// holds no lock of the machine.
TEST(RealTimeFault, AWaitingThreadLeavesTheMachineToOthers) {
  test::UseMachine(R"({"disks": [
      {"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"],
       "faults": [{"site": "open", "kind": "stall", "realSeconds": 0.6, "times": 1}]},
      {"id": "d1", "paths": ["\\\\.\\PhysicalDrive1"]}]})");
  std::atomic<bool> opened{false};
  std::thread slow([&] { opened = OpenAndClose(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the slow open is waiting
  const auto start = Clock::now();
  HANDLE other = Open("\\\\.\\PhysicalDrive1");
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  os::CloseHandle(other);
  os::GetUserDefaultLangID();
  EXPECT_LT(SecondsSince(start), kPrompt) << "the other thread waited for the slow open";
  slow.join();
  EXPECT_TRUE(opened);
}

// A disk pulled out while its open or its command waits: the open finds no device and the
// command's handle is dead, as on a PC whose drive left during the call.
TEST(RealTimeFault, ADiskPulledDuringTheWait) {
  struct Case {
    const char* label;
    std::string faults;
    bool open;  // the open waits, else the identify command
  };
  const Case cases[] = {
      {"open", R"({"site": "open", "kind": "stall", "realSeconds": 0.4})", true},
      {"command", R"({"kind": "stall", "command": "0xEC", "realSeconds": 0.4})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::UseOneDisk(Disk(c.faults));
    DWORD error = 0;
    bool done = true;
    std::thread waiting([&] {
      if (c.open) {
        HANDLE handle = Open();
        done = handle != INVALID_HANDLE_VALUE;
        error = os::GetLastError();
        if (done) os::CloseHandle(handle);
      } else {
        done = Identify();
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    {
      std::lock_guard<std::recursive_mutex> guard(sim::Lock());
      ASSERT_TRUE(sim::PullDisk(sim::Current(), "d0"));
    }
    waiting.join();
    EXPECT_FALSE(done);
    if (c.open) {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
  }
}

}  // namespace
