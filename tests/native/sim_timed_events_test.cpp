// The machine file's timed hot-plugs: pull a disk, plug it back, put another in its place.
// Each change leaves the machine as a PC would be and yields the broadcast a PC sends; the
// loader refuses a timeline no PC can follow.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "SimFixture.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/TimedEventRunner.h"

namespace {

// Two disks on one controller (d0 with the Windows folder's C:, d1 with E:) and d9, out of
// the machine at the start, with F:. A PC numbers a disk put in d1's place as d1 was.
std::string Machine(const std::string& events, const std::string& d9 = R"("plugged": false)") {
  return R"({"disks": [
      {"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"]},
      {"id": "d1", "paths": ["\\\\.\\PhysicalDrive1"]},
      {"id": "d9", "paths": ["\\\\.\\PhysicalDrive1"], )" + d9 + R"(}],
    "volumes": [{"root": "C:\\", "disk": "d0"}, {"root": "E:\\", "disk": "d1"},
                {"root": "F:\\", "disk": "d9"}],
    "deviceTree": [
      {"id": "PCI\\VEN_8086&DEV_A102\\3&1", "class": "HDC", "children": [
        {"id": "SCSI\\DISK&VEN_A\\1", "disk": "d0"}, {"id": "SCSI\\DISK&VEN_B\\2", "disk": "d1"}]},
      {"id": "USB\\VID_1\\3", "children": [{"id": "USBSTOR\\DISK&VEN_C\\9", "disk": "d9"}]}],
    "events": [)" + events + "]}";
}

// The disks that answer, in the order the disk interface list gives them.
std::string Interfaces(sim::Machine& machine) {
  std::string ids;
  for (int node : machine.tree.diskInterfaces) ids += machine.tree.nodes[node].instanceId + " ";
  return ids;
}

std::string Notices(const std::vector<sim::DeviceNotice>& notices) {
  std::string text;
  for (const auto& notice : notices) {
    text += notice.arrival ? "+" : "-";
    for (const auto& root : notice.volumeRoots) text += root;
    text += " ";
  }
  return text;
}

// Which disk the path opens to, or "none".
std::string DiskAt(sim::Machine& machine, const char* path) {
  sim::Device* device = machine.FindByPath(path);
  return device ? device->id : "none";
}

TEST(TimedEvents, EachChangeLeavesThePcAsItWouldBeAndTellsTheWindows) {
  auto& machine = test::UseMachine(Machine(""));
  struct Step {
    const char* label;
    sim::TimedEvent event;
    const char* notices;
    const char* drive1;      // the disk \\.\PhysicalDrive1 opens
    const char* interfaces;  // the disk nodes, in order
  };
  const Step steps[] = {
      {"pull d1", {1, "d1", ""}, "-E:\\ ", "none", "SCSI\\DISK&VEN_A\\1 "},
      {"pull d1 again", {2, "d1", ""}, "", "none", "SCSI\\DISK&VEN_A\\1 "},
      {"plug d1 back", {3, "", "d1"}, "+E:\\ ", "d1", "SCSI\\DISK&VEN_A\\1 SCSI\\DISK&VEN_B\\2 "},
      {"d9 in d1's place", {4, "d1", "d9"}, "-E:\\ +F:\\ ", "d9",
       "SCSI\\DISK&VEN_A\\1 USBSTOR\\DISK&VEN_C\\9 "},
      {"plug d9 that is in", {5, "", "d9"}, "", "d9", "SCSI\\DISK&VEN_A\\1 USBSTOR\\DISK&VEN_C\\9 "},
      {"pull d9", {6, "d9", ""}, "-F:\\ ", "none", "SCSI\\DISK&VEN_A\\1 "},
      {"plug d1 back", {7, "", "d1"}, "+E:\\ ", "d1", "SCSI\\DISK&VEN_A\\1 SCSI\\DISK&VEN_B\\2 "},
  };
  EXPECT_EQ(DiskAt(machine, "\\\\.\\PhysicalDrive1"), "d1") << "d9 starts out";
  EXPECT_TRUE(machine.journal.empty()) << "a disk that starts out was never pulled";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    EXPECT_EQ(Notices(sim::ApplyTimedEvent(machine, step.event)), step.notices);
    EXPECT_EQ(DiskAt(machine, "\\\\.\\PhysicalDrive1"), step.drive1);
    EXPECT_EQ(Interfaces(machine), step.interfaces);
  }
  // d9 went in under d1's controller, where d1 had been.
  const int controller = machine.tree.nodes[machine.tree.diskInterfaces[0]].parent;
  EXPECT_EQ(machine.tree.nodes[controller].children.size(), 2u);
}

TEST(TimedEvents, TheLoaderRefusesWhatNoPcDoes) {
  struct Case {
    const char* label;
    std::string json;
    std::vector<std::string> parts;  // each must appear in the error
  };
  const Case cases[] = {
      {"pull a disk that is out", Machine(R"({"at": 1, "pull": "d9"})"),
       {"event at 1 s", "\"d9\"", "out already"}},
      {"plug a disk that is in", Machine(R"({"at": 2, "plug": "d1"})"),
       {"event at 2 s", "\"d1\"", "in already"}},
      {"back where another disk went",
       Machine(R"({"at": 1, "pull": "d1", "plug": "d9"}, {"at": 2, "plug": "d1"})"),
       {"event at 2 s", "\"d1\" goes where disk \"d9\" is"}},
      {"two disks at one path", Machine(R"({"at": 1, "plug": "d9"})"),
       {"\"d9\" and \"d1\"", "physicaldrive1"}},
      {"start without the disk Windows runs from",
       R"({"disks": [{"id": "d0", "paths": ["\\\\.\\PhysicalDrive0"], "plugged": false}],
           "volumes": [{"root": "C:\\", "disk": "d0"}]})",
       {"\"d0\"", "Windows folder"}},
      {"pull the disk Windows runs from", Machine(R"({"at": 1, "pull": "d0"})"),
       {"\"d0\"", "Windows folder"}},
      {"a disk in its own place", Machine(R"({"at": 1, "pull": "d1", "plug": "d1"})"),
       {"\"d1\"", "its own place"}},
      {"no such disk", Machine(R"({"at": 1, "pull": "d7"})"), {"no disk \"d7\""}},
      {"no time", Machine(R"({"pull": "d1"})"), {"events", "\"at\""}},
      {"a time before the start", Machine(R"({"at": -1, "pull": "d1"})"), {"\"at\""}},
      {"neither pull nor plug", Machine(R"({"at": 1})"), {"events", "pulls a disk"}},
      {"an event that is not an object", Machine("5"), {"events", "5"}},
      {"out of time order, played in time order",
       Machine(R"({"at": 3, "plug": "d1"}, {"at": 1, "pull": "d1"}, {"at": 2, "plug": "d1"})"),
       {"event at 3 s", "in already"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string error = test::LoadError(c.json);
    for (const std::string& part : c.parts) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
  EXPECT_EQ(test::LoadError(Machine(R"({"at": 0.5, "pull": "d1"}, {"at": 0.7, "plug": "d1"},
                                 {"at": 1, "pull": "d1", "plug": "d9"}, {"at": 2, "pull": "d9"},
                                 {"at": 2, "plug": "d1"})")),
            "(accepted)");
}

TEST(TimedEvents, TheRunnerPlaysThemInRealTime) {
  auto& machine = test::UseMachine(
      Machine(R"({"at": 0.2, "pull": "d1"}, {"at": 60, "plug": "d1"})"));
  ASSERT_EQ(machine.timedEvents.size(), 2u);
  sim::TimedEventRunner runner;
  const auto start = std::chrono::steady_clock::now();
  runner.Start(machine.timedEvents);
  auto pulled = [&] {
    std::lock_guard<std::recursive_mutex> guard(sim::Lock());
    return sim::Current().pulledDisks.count("d1") > 0;
  };
  while (!pulled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(pulled());
  EXPECT_GE(took, 0.2 - 0.01);  // under Wine the wait and this clock may differ by a tick
  // Stopping ends the wait for the next event at once, and it never happens.
  const auto stopping = std::chrono::steady_clock::now();
  runner.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
  EXPECT_TRUE(pulled());
}

}  // namespace
