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

// kernel32's entry points that the program looks up by name, as this Windows has them.
std::vector<ExportEntry> Kernel32Exports(const OsRecord& os);

}  // namespace sim
