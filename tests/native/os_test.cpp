// The Windows description and OS version code, posed by simulated machines of each
// version the program meets.
#include <gtest/gtest.h>

#include "disklib/system/OS.h"
#include "tests/native/SimFixture.h"

namespace {

struct OsCase {
  const char* label;
  const char* machine;  // fixture members: "os" and, where needed, "registry"
  const char* fullText;
  const char* shortText;
  int code;
};

const OsCase kCases[] = {
    {"Windows 95 OSR2", R"("os": {"platform": 1, "major": 4, "minor": 0, "build": "0x04000457"})",
     "Windows 95 OSR2 [4.0 Build 1111]", "", 0},
    {"Windows 98 SE", R"("os": {"platform": 1, "major": 4, "minor": 10, "build": "0x040A08AE"})",
     "Windows 98 SE [4.10 Build 2222]", "", 1},
    {"Windows NT 4 server, edition from the registry",
     R"("os": {"major": 4, "minor": 0, "build": 1381, "servicePack": "Service Pack 6",
               "productType": 3, "nativeArchitecture": 0},
        "registry": {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions":
                     {"ProductType": "LanmanNT"}})",
     "Windows NT4 Server SP6 [4.0 Build 1381] (x86)", "Windows NT4 Server SP6 [4.0 Build 1381]", 3},
    {"Windows 2000 Advanced Server",
     R"("os": {"major": 5, "minor": 0, "build": 2195, "productType": 3, "suiteMask": "0x02",
               "nativeArchitecture": 0})",
     "Windows 2000 Advanced Server [5.0 Build 2195] (x86)",
     "Windows 2000 Advanced Server [5.0 Build 2195]", 4},
    {"XP SP2: the probed record has no text, GetVersionEx gives it",
     R"("os": {"major": 5, "minor": 1, "build": 2600, "servicePack": "Service Pack 2",
               "servicePackMajor": 2, "suiteMask": "0x100", "nativeArchitecture": 0})",
     "Windows XP Professional SP2 [5.1 Build 2600] (x86)",
     "Windows XP Professional SP2 [5.1 Build 2600]", 6},
    {"XP SP3 Home Edition",
     R"("os": {"major": 5, "minor": 1, "build": 2600, "servicePack": "Service Pack 3",
               "servicePackMajor": 3, "suiteMask": "0x300", "nativeArchitecture": 0})",
     "Windows XP Home Edition SP3 [5.1 Build 2600] (x86)",
     "Windows XP Home Edition SP3 [5.1 Build 2600]", 7},
    {"XP without a service pack",
     R"("os": {"major": 5, "minor": 1, "build": 2600, "suiteMask": "0x100",
               "nativeArchitecture": 0})",
     "Windows XP Professional [5.1 Build 2600] (x86)", "Windows XP Professional [5.1 Build 2600]",
     5},
    {"XP Media Center 2005, year from the shell's version",
     R"("os": {"major": 5, "minor": 1, "build": 2600, "servicePack": "Service Pack 2",
               "servicePackMajor": 2, "suiteMask": "0x100", "nativeArchitecture": 0,
               "systemMetrics": {"87": 1},
               "fileVersions": {"C:\\Windows\\ehome\\ehshell.exe": "5.1.2700.2180"}})",
     "Windows XP Media Center 2005 SP2 [5.1 Build 2600] (x86)",
     "Windows XP Media Center 2005 SP2 [5.1 Build 2600]", 6},
    {"XP x64 Edition is version 5.2 on a workstation",
     R"("os": {"major": 5, "minor": 2, "build": 3790, "servicePack": "Service Pack 2",
               "servicePackMajor": 2, "suiteMask": "0x100"})",
     "Windows XP Professional SP2 [5.2 Build 3790] (x64)",
     "Windows XP Professional SP2 [5.2 Build 3790]", 6},
    {"Server 2003 R2 Enterprise",
     R"("os": {"major": 5, "minor": 2, "build": 3790, "servicePack": "Service Pack 2",
               "servicePackMajor": 2, "productType": 3, "suiteMask": "0x112",
               "nativeArchitecture": 0, "systemMetrics": {"89": 1}})",
     "Windows Server 2003 R2 Enterprise Edition [5.2 Build 3790] (x86)",
     "Windows Server 2003 R2 Enterprise Edition [5.2 Build 3790]", 8},
    {"Vista Home Premium",
     R"("os": {"major": 6, "minor": 0, "build": 6002, "servicePack": "Service Pack 2",
               "servicePackMajor": 2, "productInfo": 3, "nativeArchitecture": 0})",
     "Windows Vista Home Premium Edition [6.0 Build 6002] (x86)",
     "Windows Vista Home Premium Edition [6.0 Build 6002]", 9},
    {"Vista on a 64-bit processor without GetNativeSystemInfo is x86",
     R"("os": {"major": 6, "minor": 0, "build": 6000, "productInfo": 6,
               "missingExports": ["GetNativeSystemInfo"]})",
     "Windows Vista Business Edition [6.0 Build 6000] (x86)",
     "Windows Vista Business Edition [6.0 Build 6000]", 9},
    {"Windows 7 SP1 x64 Ultimate",
     R"("os": {"major": 6, "minor": 1, "build": 7601, "servicePack": "Service Pack 1",
               "servicePackMajor": 1, "productInfo": 1})",
     "Windows 7 Ultimate Edition [6.1 Build 7601] (x64)",
     "Windows 7 Ultimate Edition [6.1 Build 7601]", 12},
    {"Windows 8.1 with edition 0x30 leaves two blanks",
     R"("os": {"major": 6, "minor": 3, "build": 9600, "productInfo": "0x30"})",
     "Windows 8.1  [6.3 Build 9600] (x64)", "Windows 8.1  [6.3 Build 9600]", 16},
    {"Windows 10 behind a compatibility version 6.2",
     R"("os": {"major": 10, "minor": 0, "build": 19045, "productInfo": 4,
               "reported": {"major": 6, "minor": 2, "build": 9200}})",
     "Windows 10 Enterprise Edition [10.0 Build 19045] (x64)",
     "Windows 10 Enterprise Edition [10.0 Build 19045]", 17},
    {"Windows 11 is major 10 from build 22000",
     R"("os": {"major": 10, "minor": 0, "build": 22631, "productInfo": "0x30"})",
     "Windows 11  [10.0 Build 22631] (x64)", "Windows 11  [10.0 Build 22631]", 17},
    {"Windows Server 2022",
     R"("os": {"major": 10, "minor": 0, "build": 20348, "productType": 3, "productInfo": 7})",
     "Windows Server 2022 Server Standard Edition (full installation) [10.0 Build 20348] (x64)",
     "Windows Server 2022 Server Standard Edition (full installation) [10.0 Build 20348]", 18},
};

TEST(OsTest, DescribesEachVersion) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    test::UseMachine(std::string("{") + c.machine + "}");
    OS os;
    std::string fullText = "stale", shortText = "stale";
    int code = -1;
    os.DescribeOs(fullText, shortText, code);
    EXPECT_EQ(fullText, c.fullText);
    EXPECT_EQ(shortText, c.shortText);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(sim::Current().system.handles.size(), 0u) << "a registry key was left open";
  }
}

// Every version from Vista on must take the ATA pass-through route (code 6 or above) and,
// from Windows 7 on, be offered the TRIM switch (10 or above).
TEST(OsTest, CodesOfCurrentWindowsKeepTheRouteAndTrimComparisons) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    test::UseMachine(std::string("{") + c.machine + "}");
    OSVERSIONINFOEXA info;
    if (!OS().ProbeVersionInfo(info) || info.dwMajorVersion < 6) continue;
    std::string fullText, shortText;
    int code = 0;
    OS().DescribeOs(fullText, shortText, code);
    EXPECT_GE(code, 6);
    if (info.dwMajorVersion > 6 || info.dwMinorVersion >= 1) {
      EXPECT_GE(code, 10);
    }
  }
}

TEST(OsTest, ProbeFindsFieldsAtTheEndsOfTheirRanges) {
  test::UseMachine(R"({"os": {"major": 6, "minor": 16, "build": "0xFFFFFFFF",
                              "servicePackMajor": "0xFFFF", "servicePackMinor": 0,
                              "suiteMask": "0xFFFF", "productType": 255}})");
  OSVERSIONINFOEXA info;
  ASSERT_TRUE(OS().ProbeVersionInfo(info));
  EXPECT_EQ(info.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXA));
  EXPECT_EQ(info.dwPlatformId, 2u);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 16u);
  EXPECT_EQ(info.dwBuildNumber, 0xFFFFFFFFu);
  EXPECT_EQ(info.wServicePackMajor, 0xFFFF);
  EXPECT_EQ(info.wServicePackMinor, 0);
  EXPECT_EQ(info.wSuiteMask, 0xFFFF);
  EXPECT_EQ(info.wProductType, 255);
  EXPECT_EQ(info.szCSDVersion[0], 0);
}

TEST(OsTest, ProbeFailsWhereVerifyVersionInfoIsMissing) {
  test::UseMachine(R"({"os": {"major": 4, "minor": 0, "build": 1381}})");
  OSVERSIONINFOEXA info;
  EXPECT_FALSE(OS().ProbeVersionInfo(info));
}

TEST(OsTest, FileVersionTextAndItsNumber) {
  test::UseMachine(R"({"os": {"fileVersions": {"C:\\app.exe": "5.1.2600.5512",
                                               "C:\\empty.exe": ""}}})");
  std::string text = "stale";
  EXPECT_EQ(OS::GetFileVersionText("C:\\app.exe", text), 510u);
  EXPECT_EQ(text, "5.1.2600.5512");
  EXPECT_EQ(OS::GetFileVersionText("C:\\empty.exe", text), 0u);
  EXPECT_EQ(text, "");
  text = "stale";
  EXPECT_EQ(OS::GetFileVersionText("C:\\none.exe", text), 0u);
  EXPECT_EQ(text, "");
}

TEST(OsTest, RestartEnablesTheShutdownPrivilegeOnNt) {
  struct {
    const char* label;
    const char* os;
    bool accepted;
    std::vector<std::string> events;
  } cases[] = {
      {"NT with the privilege", R"({"major": 10})", true,
       {"SeShutdownPrivilege enabled", "ExitWindowsEx flags 0x6"}},
      {"NT without the privilege", R"({"major": 10, "shutdownPrivilege": false})", false, {}},
      {"9x needs no privilege", R"({"platform": 1, "major": 4, "minor": 10})", true,
       {"ExitWindowsEx flags 0x6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    sim::Machine& machine = test::UseMachine(std::string(R"({"os": )") + c.os + "}");
    EXPECT_EQ(OS().RestartWindows(), c.accepted);
    std::vector<std::string> events;
    for (const auto& entry : machine.journal) events.push_back(entry.event);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(machine.OpenHandleCount(), 0u) << "the token was left open";
  }
}

}  // namespace
