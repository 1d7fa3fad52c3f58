// Volumes of the simulated PC: a root ("C:\"), the disk it lives on, its size and free
// space. Fixture: top-level "volumes": [{"root": "C:\\", "disk": "disk0", "totalBytes": N,
// "freeBytes": N}]. Discovery and the free-space query read the same records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Volume {
  std::string root;  // "C:\"
  std::string disk;  // id of the disk device it lives on
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

}  // namespace sim
