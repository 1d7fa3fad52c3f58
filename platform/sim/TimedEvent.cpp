#include "platform/sim/TimedEvent.h"

#include "platform/sim/HotPlug.h"

namespace sim {

namespace {

// The roots of a disk's volumes while it is in the machine.
std::vector<std::string> RootsOn(const Machine& machine, const std::string& diskId) {
  std::vector<std::string> roots;
  for (const Volume& volume : machine.volumes)
    if (volume.OnDisk(diskId)) roots.push_back(volume.root);
  return roots;
}

}  // namespace

std::vector<DeviceNotice> ApplyTimedEvent(Machine& machine, const TimedEvent& event) {
  if (!event.pull.empty() && !event.plug.empty()) {
    const std::vector<std::string> gone = RootsOn(machine, event.pull);
    if (!ReplaceDisk(machine, event.pull, event.plug)) return {};
    return {{false, gone}, {true, RootsOn(machine, event.plug)}};
  }
  if (!event.pull.empty()) {
    const std::vector<std::string> gone = RootsOn(machine, event.pull);
    if (!PullDisk(machine, event.pull)) return {};
    return {{false, gone}};
  }
  if (!PlugDisk(machine, event.plug)) return {};
  return {{true, RootsOn(machine, event.plug)}};
}

}  // namespace sim
