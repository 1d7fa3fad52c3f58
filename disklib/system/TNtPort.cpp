#include "disklib/system/TNtPort.h"

#include "disklib/system/DriverLibrary.h"
#include "disklib/system/Kernel32Entry.h"
#include "platform/os.h"

namespace {
const DriverLibraryFiles& Files() {
  static const DriverLibraryFiles files{"ntport.dll", "zntport.sys", "zntport", NtPortImages()};
  return files;
}
}  // namespace

int TNtPort::installState = 0;

TNtPort::TNtPort() {
  module = LoadDriverLibrary(Files(), installState, wow64);
  if (!module) return;
  BindEntry(module, "GetNTPortVersion", GetNTPortVersion);
  BindEntry(module, "SetFastMode", SetFastMode);
  BindEntry(module, "GetFastMode", GetFastMode);
  BindEntry(module, "GetLPTPortAddress", GetLPTPortAddress);
  // Every entry point is bound; readiness needs the port calls and GetLastState.
  const bool inport = BindEntry(module, "Inport", Inport);
  const bool outport = BindEntry(module, "Outport", Outport);
  const bool inportW = BindEntry(module, "InportW", InportW);
  const bool outportW = BindEntry(module, "OutportW", OutportW);
  const bool inportD = BindEntry(module, "InportD", InportD);
  const bool outportD = BindEntry(module, "OutportD", OutportD);
  const bool lastState = BindEntry(module, "GetLastState", GetLastState);
  ready = inport && outport && inportW && outportW && inportD && outportD && lastState;
}

TNtPort::~TNtPort() {
  if (module) os::FreeLibrary(module);
  UninstallDriverLibrary(Files(), wow64);
}
