// TMyIo with the port and memory libraries on the simulated machine: install, PCI
// configuration reads through ports 0xCF8/0xCFC, and removal without leftovers.
#include <gtest/gtest.h>

#include <algorithm>

#include "disklib/system/DriverLibrary.h"
#include "disklib/system/TMyIo.h"
#include "platform/sim/SimFiles.h"
#include "tests/native/SimFixture.h"

namespace {

constexpr const char* kPci = R"("pci": [
    {"bus": 0, "device": 31, "function": 2, "vendorId": "0x8086", "deviceId": "0xA352",
     "classCode": "0x010601"},
    {"bus": 2, "device": 0, "function": 0, "vendorId": "0x1E4B", "deviceId": "0x1202",
     "classCode": "0x010802"}])";

uint32_t ConfigAddress(int bus, int device, int function, int reg) {
  return 0x80000000u | bus << 16 | device << 11 | function << 8 | reg;
}

sim::Machine& UseWindows(const std::string& os, const std::string& more = "") {
  return test::UseMachine("{\"os\": " + os + ", " + kPci + more + "}");
}

std::vector<std::string> Events(const sim::Machine& machine) {
  std::vector<std::string> events;
  for (const auto& entry : machine.journal) events.push_back(entry.device + ": " + entry.event);
  return events;
}

bool Journaled(const sim::Machine& machine, const std::string& event) {
  const auto events = Events(machine);
  return std::find(events.begin(), events.end(), event) != events.end();
}

size_t FileSize(sim::Machine& machine, const std::string& path) {
  sim::FileModel* file = sim::FindFile(machine, path);
  return file ? file->bytes.size() : 0;
}

void ExpectNothingLeft(sim::Machine& machine) {
  EXPECT_EQ(sim::FilesUnder(machine, "C:\\Windows"), std::vector<std::string>{});
  EXPECT_TRUE(machine.system.services.empty());
  EXPECT_TRUE(machine.system.handles.empty()) << "a service, key or module handle is open";
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

class MyIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNtPort::installState = 0;
    TMemAcc::installState = 0;
  }
};

TEST_F(MyIoTest, InstallsReadsPciConfigurationAndRemovesEverything) {
  sim::Machine& machine = UseWindows(R"({"major": 10, "build": 19045})");
  {
    TMyIo io;
    ASSERT_EQ(io.portAccessMode, TMyIo::kLibraryAccess);
    EXPECT_EQ(io.memoryAccessMode, TMyIo::kLibraryAccess);
    EXPECT_TRUE(io.portReady && io.memoryReady);
    EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\ntport.dll"), 114600u);
    EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\drivers\\zntport.sys"), 11480u);
    EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\drivers\\memacc.sys"), 38872u);
    const sim::ServiceRecord& port = machine.system.services.at("zntport");
    EXPECT_EQ(port.binaryPath, "C:\\Windows\\system32\\drivers\\zntport.sys");
    EXPECT_EQ(port.displayName, "zntport");
    EXPECT_EQ(port.type, SERVICE_KERNEL_DRIVER);
    EXPECT_EQ(port.startType, SERVICE_DEMAND_START);
    EXPECT_TRUE(port.running);
    EXPECT_TRUE(machine.system.services.at("memacc").running);

    io.WritePort32(0xCF8, ConfigAddress(0, 31, 2, 0x00));
    EXPECT_EQ(io.ReadPort32(0xCF8), ConfigAddress(0, 31, 2, 0x00));
    EXPECT_EQ(io.ReadPort32(0xCFC), 0xA3528086u);
    io.WritePort32(0xCF8, ConfigAddress(2, 0, 0, 0x08));
    EXPECT_EQ(io.ReadPort32(0xCFC) >> 8, 0x010802u);
    io.WritePort32(0xCF8, ConfigAddress(5, 0, 0, 0x00));
    EXPECT_EQ(io.ReadPort32(0xCFC), 0xFFFFFFFFu) << "no function there";
  }
  EXPECT_TRUE(Journaled(machine, "memacc.dll: closed"));
  ExpectNothingLeft(machine);
}

TEST_F(MyIoTest, WithoutAdministratorRightsReadsZeroAndLeavesNothing) {
  sim::Machine& machine = UseWindows(R"({"major": 10, "administrator": false})");
  {
    TMyIo io;
    EXPECT_EQ(io.portLibrary, nullptr);
    EXPECT_EQ(io.memoryLibrary, nullptr);
    EXPECT_EQ(io.portAccessMode, TMyIo::kNoAccess);
    io.WritePort32(0xCF8, ConfigAddress(0, 31, 2, 0x00));
    EXPECT_EQ(io.ReadPort32(0xCFC), 0u);
    EXPECT_EQ(machine.system.pciAddress, 0u) << "the write reached the ports";
  }
  EXPECT_EQ(TNtPort::installState, 2);
  ExpectNothingLeft(machine);
}

TEST_F(MyIoTest, ChoosesFoldersDriversAndRedirectionByBitness) {
  struct {
    const char* label;
    const char* os;
    const char* dllPath;
    size_t driverSize;
    bool redirected;
  } cases[] = {
      {"64-bit process on 64-bit Windows", R"({"major": 10})",
       "C:\\Windows\\system32\\ntport.dll", 11480, false},
      {"32-bit process on 64-bit Windows", R"({"major": 10, "wow64": true})",
       "C:\\Windows\\SysWOW64\\ntport.dll", 11480, true},
      {"32-bit Windows", R"({"major": 6, "minor": 1, "nativeArchitecture": 0})",
       "C:\\Windows\\system32\\ntport.dll", 10792, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    sim::Machine& machine = UseWindows(c.os);
    {
      TMyIo io;
      EXPECT_EQ(io.portAccessMode, TMyIo::kLibraryAccess);
      EXPECT_EQ(FileSize(machine, c.dllPath), 114600u);
      EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\drivers\\zntport.sys"), c.driverSize);
      io.WritePort32(0xCF8, ConfigAddress(0, 31, 2, 0x00));
      EXPECT_EQ(io.ReadPort32(0xCFC), 0xA3528086u);
    }
    EXPECT_EQ(Journaled(machine, "thread: file-system redirection off"), c.redirected);
    EXPECT_EQ(Journaled(machine, "thread: file-system redirection restored"), c.redirected);
    EXPECT_FALSE(sim::RedirectionDisabled()) << "redirection was left off";
    ExpectNothingLeft(machine);
  }
}

// The size is the only check of a present file: one of the right size is trusted.
TEST_F(MyIoTest, KeepsAPresentDllOfTheRightSizeAndReplacesAnother) {
  struct {
    const char* label;
    size_t size;
    bool rewritten;
  } cases[] = {{"right size", 114600, false}, {"other size", 4096, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    sim::Machine& machine = UseWindows(
        R"({"major": 10})", R"(, "files": [{"path": "C:\\Windows\\system32\\ntport.dll", "size": )" +
                                std::to_string(c.size) + "}]");
    TMyIo io;
    EXPECT_EQ(Journaled(machine, "C:\\Windows\\system32\\ntport.dll: file created"), c.rewritten);
    // The kept file is not the library, so it does not load and the port library is removed.
    EXPECT_EQ(io.portAccessMode, c.rewritten ? TMyIo::kLibraryAccess : TMyIo::kNoAccess);
  }
}

TEST_F(MyIoTest, ReplacesTheRegistrationLeftByACrash) {
  sim::Machine& machine = UseWindows(
      R"({"major": 10})",
      R"(, "services": [{"name": "zntport", "binaryPath": "C:\\old\\zntport.sys", "running": true}])");
  TMyIo io;
  EXPECT_EQ(io.portAccessMode, TMyIo::kLibraryAccess);
  EXPECT_TRUE(Journaled(machine, "service zntport: stopped"));
  EXPECT_EQ(machine.system.services.at("zntport").binaryPath,
            "C:\\Windows\\system32\\drivers\\zntport.sys");
}

TEST_F(MyIoTest, MissingEntryPointLeavesThatLibraryNotReadyAndRemoved) {
  sim::Machine& machine = UseWindows(R"({"major": 10, "missingExports": ["GetLastState"]})");
  TMyIo io;
  EXPECT_EQ(io.portLibrary, nullptr);
  EXPECT_EQ(io.ReadPort32(0xCFC), 0u);
  EXPECT_EQ(io.memoryAccessMode, TMyIo::kLibraryAccess);
  EXPECT_EQ(machine.system.services.count("zntport"), 0u);
  EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\ntport.dll"), 0u);
}

// The build for real Windows holds no images: nothing is written, registered or deleted,
// not even a library of the same name that another program installed.
TEST_F(MyIoTest, ABuildWithoutImagesLeavesTheSystemAlone) {
  sim::Machine& machine = UseWindows(
      R"({"major": 10})",
      R"(, "services": [{"name": "zntport", "binaryPath": "C:\\Windows\\system32\\drivers\\zntport.sys", "running": true}],
           "files": [{"path": "C:\\Windows\\system32\\ntport.dll", "size": 10}])");
  const DriverImageSet none;
  const DriverLibraryFiles files{"ntport.dll", "zntport.sys", "zntport", none};
  EXPECT_FALSE(InstallDriverLibrary(files, false, 0));
  UninstallDriverLibrary(files, false);
  EXPECT_TRUE(machine.journal.empty()) << Events(machine).front();
  EXPECT_TRUE(machine.system.services.at("zntport").running);
  EXPECT_EQ(FileSize(machine, "C:\\Windows\\system32\\ntport.dll"), 10u);
}

}  // namespace
