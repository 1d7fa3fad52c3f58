#include "platform/sim/HotPlug.h"

#ifdef _WIN32
#include <windows.h>

#include <dbt.h>
#endif

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/sim/VolumeDevice.h"

namespace sim {

namespace {

int DiskNode(Machine& machine, const DiskDeviceModel& disk) {
  for (int node : machine.tree.diskInterfaces) {
    const std::string path =
        Lower(InterfacePath(machine.tree.nodes[node].instanceId, kDiskInterfaceGuid));
    for (const std::string& diskPath : disk.paths)
      if (Lower(diskPath) == path) return node;
  }
  return -1;
}

std::vector<std::string> RootsOf(const std::vector<Volume>& volumes) {
  std::vector<std::string> roots;
  for (const Volume& volume : volumes) roots.push_back(volume.root);
  return roots;
}

#ifdef _WIN32
// The broadcast records live as long as the process: a posted message carries a pointer.
// Notices are posted from the window's thread and from the timed-event thread alike.
const DEV_BROADCAST_VOLUME* VolumeRecord(const std::string& root) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<DEV_BROADCAST_VOLUME>> records;
  std::lock_guard<std::mutex> guard(mutex);
  auto record = std::make_unique<DEV_BROADCAST_VOLUME>();
  record->dbcv_size = sizeof(DEV_BROADCAST_VOLUME);
  record->dbcv_devicetype = DBT_DEVTYP_VOLUME;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  record->dbcv_unitmask = letter >= 'A' && letter <= 'Z' ? 1u << (letter - 'A') : 0;
  records.push_back(std::move(record));
  return records.back().get();
}

BOOL CALLBACK PostToWindow(HWND window, LPARAM message) {
  const auto* m = reinterpret_cast<const MSG*>(message);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) PostMessageA(window, WM_DEVICECHANGE, m->wParam, m->lParam);
  return TRUE;
}

void Broadcast(WPARAM event, LPARAM data) {
  MSG message = {};
  message.wParam = event;
  message.lParam = data;
  EnumWindows(PostToWindow, reinterpret_cast<LPARAM>(&message));
}

#endif

}  // namespace

bool PullDisk(Machine& machine, const std::string& diskId) {
  // The program's drive threads may be using the machine right now.
  std::lock_guard<std::recursive_mutex> guard(Lock());
  DiskDeviceModel* disk = machine.Disk(diskId);
  // A pulled disk has no paths.
  if (!disk || disk->paths.empty()) return false;
  // Out of the machine the drive has no power: a self-test it was running ends there.
  disk->drive.selfTest.Interrupt(machine.clock.Seconds());
  disk->nvme.selfTest.Interrupt(machine.clock.Seconds());
  PulledDisk pulled;
  pulled.node = DiskNode(machine, *disk);
  if (pulled.node >= 0) {
    auto& interfaces = machine.tree.diskInterfaces;
    const auto at = std::find(interfaces.begin(), interfaces.end(), pulled.node);
    pulled.interfacePosition = static_cast<size_t>(at - interfaces.begin());
    interfaces.erase(at);
    pulled.parent = machine.tree.nodes[pulled.node].parent;
    if (pulled.parent >= 0) {
      auto& children = machine.tree.nodes[pulled.parent].children;
      const auto child = std::find(children.begin(), children.end(), pulled.node);
      pulled.childPosition = static_cast<size_t>(child - children.begin());
      if (child != children.end()) children.erase(child);
    }
  }
  // Power goes with the cable: handles opened before are dead, a running erase stops, and
  // a set user password locks the drive when it comes back.
  machine.CutHandles(disk);
  disk->drive.security.PowerCycle();
  pulled.paths = std::move(disk->paths);
  disk->paths.clear();
  for (auto it = machine.volumes.begin(); it != machine.volumes.end();) {
    if (!it->OnDisk(diskId)) {
      ++it;
      continue;
    }
    pulled.volumes.push_back(*it);
    it = machine.volumes.erase(it);
  }
  // A volume goes with any disk of its extents (a spanned volume fails as a whole).
  for (auto& device : machine.devices) {
    const std::vector<std::string>* disks = VolumeDisks(*device);
    if (!disks || std::find(disks->begin(), disks->end(), diskId) == disks->end()) continue;
    pulled.volumePaths[device->id] = std::move(device->paths);
    device->paths.clear();
    machine.CutHandles(device.get());
  }
  machine.pulledDisks[diskId] = std::move(pulled);
  machine.PathsChanged();
  machine.Log(diskId, "pulled out");
  return true;
}

bool PlugDisk(Machine& machine, const std::string& diskId) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto it = machine.pulledDisks.find(diskId);
  if (it == machine.pulledDisks.end()) return false;
  DiskDeviceModel* disk = machine.Disk(diskId);
  PulledDisk& pulled = it->second;
  disk->paths = pulled.paths;
  if (pulled.node >= 0) {
    auto& interfaces = machine.tree.diskInterfaces;
    interfaces.insert(interfaces.begin() + std::min(pulled.interfacePosition, interfaces.size()),
                      pulled.node);
    if (pulled.parent >= 0) {
      auto& children = machine.tree.nodes[pulled.parent].children;
      children.insert(children.begin() + std::min(pulled.childPosition, children.size()),
                      pulled.node);
    }
  }
  for (const Volume& volume : pulled.volumes) machine.volumes.push_back(volume);
  for (auto& device : machine.devices) {
    if (!VolumeDisks(*device)) continue;
    if (auto paths = pulled.volumePaths.find(device->id); paths != pulled.volumePaths.end())
      device->paths = paths->second;
  }
  machine.pulledDisks.erase(it);
  machine.PathsChanged();
  machine.Log(diskId, "plugged in");
  return true;
}

bool ReplaceDisk(Machine& machine, const std::string& outId, const std::string& inId) {
  if (outId == inId || !machine.pulledDisks.count(inId) || !PullDisk(machine, outId))
    return false;
  const PulledDisk& old = machine.pulledDisks[outId];
  PulledDisk& fresh = machine.pulledDisks[inId];
  fresh.parent = old.parent;
  fresh.childPosition = old.childPosition;
  fresh.interfacePosition = old.interfacePosition;
  if (fresh.node >= 0) machine.tree.nodes[fresh.node].parent = old.parent;
  return PlugDisk(machine, inId);
}

void PostDeviceChange(bool arrival, const std::vector<std::string>& volumeRoots) {
#ifdef _WIN32
  Broadcast(DBT_DEVNODES_CHANGED, 0);
  for (const std::string& root : volumeRoots) {
    if (root.empty()) continue;
    Broadcast(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
              reinterpret_cast<LPARAM>(VolumeRecord(root)));
  }
#else
  (void)arrival;  // no windows to tell on the native build
  (void)volumeRoots;
#endif
}

bool PullDiskAndNotify(const std::string& diskId) {
  std::vector<std::string> roots;
  {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!PullDisk(Current(), diskId)) return false;
    roots = RootsOf(Current().pulledDisks[diskId].volumes);
  }
  PostDeviceChange(false, roots);
  return true;
}

bool PlugDiskAndNotify(const std::string& diskId) {
  std::vector<std::string> roots;
  {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    Machine& machine = Current();
    auto it = machine.pulledDisks.find(diskId);
    if (it == machine.pulledDisks.end()) return false;
    roots = RootsOf(it->second.volumes);
    if (!PlugDisk(machine, diskId)) return false;
  }
  PostDeviceChange(true, roots);
  return true;
}

}  // namespace sim
