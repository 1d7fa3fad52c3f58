// Disks plugged into and pulled out of the running simulated PC, and the device-change
// messages Windows broadcasts to the top-level windows of a program when that happens.
#pragma once

#include <string>

#include "platform/sim/Machine.h"

namespace sim {

// Pulls a disk out: its paths (so opening it fails as for a gone device), its volumes and
// its device node leave the machine; they are kept to plug it in again. False when the
// disk is unknown or already out.
bool PullDisk(Machine& machine, const std::string& diskId);
// Plugs a pulled disk back in where it was. False when it is not out.
bool PlugDisk(Machine& machine, const std::string& diskId);
// Pulls disk `outId` and plugs the pulled disk `inId` into its place (its port, its position
// among the disks). False, changing nothing, unless `outId` is in and `inId` is out.
bool ReplaceDisk(Machine& machine, const std::string& outId, const std::string& inId);

// What Windows broadcasts for one change: the node change, and the volumes that came or went.
struct DeviceNotice {
  bool arrival = false;
  std::vector<std::string> volumeRoots;
};

// Posts WM_DEVICECHANGE to every top-level window of this process: DBT_DEVNODES_CHANGED,
// then a volume arrival (or removal) for each root ("E:\") given.
void PostDeviceChange(bool arrival, const std::vector<std::string>& volumeRoots);

// Pulls or plugs the disk and posts what Windows would: the node change and its volumes.
bool PullDiskAndNotify(const std::string& diskId);
bool PlugDiskAndNotify(const std::string& diskId);

}  // namespace sim
