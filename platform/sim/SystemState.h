// The simulated Windows beneath the program: its version answers, registry, system
// folders and files, service control manager, loadable libraries and the PCI
// configuration space behind the simulated port library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace sim {

class Machine;

// What the version calls of this Windows report. GetVersionEx may report a compatibility
// version (`reported*`) while VerifyVersionInfo answers from the true one.
struct OsRecord {
  uint32_t platform = VER_PLATFORM_WIN32_NT;
  uint32_t major = 10;
  uint32_t minor = 0;
  uint32_t build = 19045;
  std::string servicePack;  // GetVersionEx's text, e.g. "Service Pack 2"
  uint16_t servicePackMajor = 0;
  uint16_t servicePackMinor = 0;
  uint16_t suiteMask = 0x0100;
  uint8_t productType = VER_NT_WORKSTATION;
  uint32_t productInfo = 0x30;  // GetProductInfo's answer
  uint16_t nativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  bool wow64 = false;           // the program runs as a 32-bit process on 64-bit Windows
  bool administrator = true;    // the service control manager opens with all access
  bool shutdownPrivilege = true;
  uint32_t reportedMajor = 10, reportedMinor = 0, reportedBuild = 19045;
  std::map<int, int> systemMetrics;
  std::set<std::string> missingExports;  // entry points GetProcAddress does not find
  std::map<std::string, std::string> fileVersions;  // path (lower case) -> "FileVersion"
  uint16_t userLanguage = 0x0409;  // GetUserDefaultLangID's answer

  bool Is64Bit() const { return nativeArchitecture != PROCESSOR_ARCHITECTURE_INTEL; }
};

struct RegistryValue {
  DWORD type = REG_SZ;
  std::vector<uint8_t> data;
};

struct ServiceRecord {
  std::string name;
  std::string displayName;
  std::string binaryPath;
  DWORD type = 0;
  DWORD startType = 0;
  DWORD errorControl = 0;
  bool running = false;
  bool markedForDelete = false;
};

// One PCI function: its 256-byte configuration space.
struct PciFunction {
  uint8_t bus = 0, device = 0, function = 0;
  std::vector<uint8_t> config = std::vector<uint8_t>(256, 0);
};

// What a simulated program does when it is started: its exit code, what it writes to its
// standard output, and how long it runs in simulated time.
struct ProgramResult {
  DWORD exitCode = 0;
  std::string output;
  double runSeconds = 0;
};
// One entry the program wrote to the Event Log.
struct EventLogEntry {
  std::string source;
  WORD type = 0;  // EVENTLOG_*_TYPE
  DWORD eventId = 0;
  std::vector<std::string> strings;
};

// One balloon the program asked the tray icon to show.
struct BalloonEntry {
  std::string title;  // UTF-8
  std::string text;   // UTF-8
  DWORD icon = 0;     // NIIF_INFO, NIIF_WARNING or NIIF_ERROR
};

using ProgramHandler = std::function<ProgramResult(Machine& machine, const std::string& commandLine)>;

struct SystemState {
  OsRecord version;
  std::map<std::string, std::map<std::string, RegistryValue>> registry;  // lower-case keys
  std::set<std::string> folders;  // lower-case folders in which files may be created
  std::map<std::string, ServiceRecord> services;  // by lower-case name
  std::vector<PciFunction> pci;
  uint32_t pciAddress = 0;  // latched at port 0xCF8
  // Programs that can be started, by lower-case full path of the image, or by lower-case
  // file name alone for a program found in whatever folder it was written to.
  std::map<std::string, ProgramHandler> programs;
  std::set<uintptr_t> writableKeys;  // registry handles opened with write access
  // Files whose Authenticode signature is valid, by lower-case file name: their signer.
  std::map<std::string, std::string> signedFiles;
  std::vector<EventLogEntry> eventLog;  // oldest first
  std::vector<BalloonEntry> balloons;   // oldest first

  std::string WindowsFolder() const { return "C:\\Windows"; }
  std::string SystemFolder() const {
    return version.platform == VER_PLATFORM_WIN32_NT ? "C:\\Windows\\system32"
                                                     : "C:\\Windows\\SYSTEM";
  }
  // Open handles of this state: registry keys, service handles, loaded modules.
  std::map<uintptr_t, std::string> handles;
  uintptr_t nextHandle = 0x70000;
  uintptr_t NewHandle(const std::string& what) {
    handles[nextHandle] = what;
    return (nextHandle += 8) - 8;
  }
};

// Lower-case copy, for the case-insensitive names of Windows.
std::string Lower(std::string text);

// Default folders and registry for the version record (after the fixture set it).
void InitSystemState(SystemState& state);

}  // namespace sim
