// What the port and memory libraries share: writing their DLL and driver into the system
// folders, registering and starting the driver, and removing all of it again.
#pragma once

#include <string>

#include "platform/DriverImages.h"
#include "platform/wintypes.h"

struct DriverLibraryFiles {
  const char* dllName;      // written to the system folder
  const char* driverName;   // written to the driver folder
  const char* serviceName;  // the kernel service, also its display name
  const DriverImageSet& images;
};

// The system folder with a trailing backslash, and its "drivers" folder.
std::string SystemFolder();
std::string DriverFolder();

// True when this is a 32-bit process on 64-bit Windows (false where Windows cannot tell).
bool RunsUnderWow64();

// Switches the calling thread's file-system redirection off for its lifetime when `wow64`,
// so that system32 means the real one; restores it afterwards.
class Wow64RedirectionOff {
 public:
  explicit Wow64RedirectionOff(bool wow64);
  ~Wow64RedirectionOff();
  Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
  Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

 private:
  bool disabled_ = false;
  PVOID previous_ = nullptr;
};

// The driver build the running Windows loads: the 64-bit one on 64-bit Windows, also for a
// 32-bit process there (`wow64`).
const DriverImage& DriverImageFor(const DriverImageSet& images, bool wow64);

// Writes the images where they differ in size from the files present, then registers and
// starts the driver. `installState` (0 not tried, 1 installed, 2 failed) makes it run once
// per library and process: when it is set, only its verdict is returned. A build without
// images installs nothing.
bool InstallDriverLibrary(const DriverLibraryFiles& files, bool wow64, int installState);

// What both library constructors do first: learns whether the process runs under Wow64,
// installs the library once per process (recording the verdict in `installState`) and
// loads its DLL. Null when either fails.
HMODULE LoadDriverLibrary(const DriverLibraryFiles& files, int& installState, bool& wow64);

// Stops and deletes the service and deletes both files. Nothing is touched when the build
// holds no images, since the files and service then are not ours.
void UninstallDriverLibrary(const DriverLibraryFiles& files, bool wow64);
