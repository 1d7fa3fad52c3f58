#include "platform/sim/Volumes.h"

#include <algorithm>

namespace sim {

std::vector<std::string> Volume::Paths() const {
  std::vector<std::string> paths;
  if (!root.empty()) paths.push_back(root);
  paths.insert(paths.end(), folders.begin(), folders.end());
  return paths;
}

bool Volume::OnDisk(const std::string& diskId) const {
  return std::find(disks.begin(), disks.end(), diskId) != disks.end();
}

}  // namespace sim
