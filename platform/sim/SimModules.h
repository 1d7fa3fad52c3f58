// Libraries of the simulated Windows: kernel32 with the entry points of its version, and
// the libraries the program loads from the system folder.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct ExportEntry {
  const char* name;
  FARPROC proc;
};

// An entry point as GetProcAddress gives it, through the generic function type.
template <typename F>
FARPROC Proc(F function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// kernel32's entry points that the program looks up by name, as this Windows has them.
std::vector<ExportEntry> Kernel32Exports(const OsRecord& os);
// The entry points of a loaded library image ("ntport.dll", "memacc.dll").
std::vector<ExportEntry> LibraryExports(const std::string& image);

// The tag of a loaded module's handle: "module:" image "|" lower-case path.
constexpr const char kModuleTag[] = "module:";

}  // namespace sim
