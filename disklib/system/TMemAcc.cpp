#include "disklib/system/TMemAcc.h"

#include "disklib/system/DriverLibrary.h"
#include "disklib/system/Kernel32Entry.h"
#include "platform/os.h"

namespace {
const DriverLibraryFiles& Files() {
  static const DriverLibraryFiles files{"memacc.dll", "memacc.sys", "MEMACC", MemAccImages()};
  return files;
}
}  // namespace

int TMemAcc::installState = 0;

TMemAcc::TMemAcc() {
  module = LoadDriverLibrary(Files(), installState, wow64);
  if (!module) return;
  struct {
    const char* name;
    FARPROC* entry;
  } others[] = {
      {"maPeekB", &maPeekB}, {"maPeekW", &maPeekW}, {"maPeekD", &maPeekD},
      {"maPokeB", &maPokeB}, {"maPokeW", &maPokeW}, {"maPokeD", &maPokeD},
      {"maUnmapPhysicalMemory", &maUnmapPhysicalMemory},
      {"maMapPhysToLinear", &maMapPhysToLinear},
      {"maGetLastState", &maGetLastState}, {"maGetVersion", &maGetVersion},
      {"maGetDeviceBaseAddress", &maGetDeviceBaseAddress},
      {"maGetPCIDeviceInfo", &maGetPCIDeviceInfo},
      {"maAllocSystemBuffer", &maAllocSystemBuffer},
      {"maFreeSystemBuffer", &maFreeSystemBuffer},
  };
  bool all = BindEntry(module, "maOpenLibrary", maOpenLibrary);
  all &= BindEntry(module, "maCloseLibrary", maCloseLibrary);
  for (const auto& other : others) all &= BindEntry(module, other.name, *other.entry);
  opened = all && maOpenLibrary() != FALSE;
}

TMemAcc::~TMemAcc() {
  if (opened) maCloseLibrary();
  if (module) os::FreeLibrary(module);
  UninstallDriverLibrary(Files(), wow64);
}
