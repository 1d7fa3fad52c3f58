// The simulated PC: its openable devices, open handles, clock and journal.
//
// One machine is current at a time (tests load their own); every seam function of
// platform/sim answers from it. Access is serialised, because the secure-erase worker
// thread and the window thread may both reach the machine.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/AtaDrive.h"
#include "platform/sim/DeviceTree.h"
#include "platform/sim/DiskProperties.h"
#include "platform/sim/Faults.h"
#include "platform/sim/NvmeController.h"
#include "platform/sim/PulledDisk.h"
#include "platform/sim/StorageIdentity.h"
#include "platform/sim/SystemState.h"
#include "platform/sim/TimedEvent.h"
#include "platform/sim/VirtualClock.h"
#include "platform/sim/Volumes.h"
#include "platform/wintypes.h"

namespace sim {

// Arguments of one DeviceIoControl, after the handle was resolved.
struct IoctlCall {
  uint32_t code = 0;
  void* in = nullptr;
  uint32_t inSize = 0;
  void* out = nullptr;
  uint32_t outSize = 0;
  uint32_t returned = 0;  // bytes the call reports back
  uint32_t error = 0;     // system error when the call fails
  uintptr_t handle = 0;   // the handle the call came through

  // Fails the call with a system error (DeviceIoControl returning FALSE).
  bool Fail(uint32_t systemError) {
    error = systemError;
    return false;
  }
};

class Machine;

// Anything a path opens to. Each device answers the control codes it knows and fails
// the others loudly (ERROR_INVALID_FUNCTION), never with a silent success.
class Device {
 public:
  virtual ~Device() = default;
  virtual bool Control(Machine& machine, IoctlCall& call) = 0;
  // A handle to the device was closed (what it held, such as a lock, goes with it).
  virtual void Closed(Machine& machine, uintptr_t handle) {
    (void)machine;
    (void)handle;
  }

  std::string id;
  std::vector<std::string> paths;  // compared without regard to case
  FaultList faults;
  bool unplugged = false;
};

// A disk: an ATA drive behind an adapter that answers some pass-through routes.
class DiskDeviceModel : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;
  bool Answers(const std::string& route) const;

  AtaDrive drive;
  // Routes the adapter answers: "ata" (ATA pass-through direct), "ata_buffered", "scsi_sat"
  // (SCSI pass-through knows ATA PASS-THROUGH), "lsi_miniport", "cmd_ide_miniport", "ide".
  std::vector<std::string> routes;
  std::string bus = "SATA";
  StorageIdentity storage;  // what the storage stack reports about the disk
  bool descriptorSense = true;  // sense format of the SAT bridge: descriptor or fixed
  DiskGeometryParameters geometry;
  TrimProperty trim = TrimProperty::Absent;
  NvmeController nvme;  // present: the disk is an NVMe namespace

 private:
  bool AtaPassThroughDirect(Machine& machine, IoctlCall& call);
  // The alternative transports (AtaPassThroughBuffered.cpp, ScsiSatBridge.cpp,
  // Miniport.cpp, IdePassThrough.cpp).
  bool AtaPassThrough(Machine& machine, IoctlCall& call);
  bool ScsiPassThrough(Machine& machine, IoctlCall& call);
  bool ScsiPassThroughDirect(Machine& machine, IoctlCall& call);
  bool ScsiMiniport(Machine& machine, IoctlCall& call);
  bool IdePassThrough(Machine& machine, IoctlCall& call);
  bool DriveGeometry(Machine& machine, IoctlCall& call);         // DiskPropertyControls.cpp
  bool StorageQueryProperty(Machine& machine, IoctlCall& call);  // DiskPropertyControls.cpp
  bool NvmeProtocolQuery(Machine& machine, IoctlCall& call);     // NvmeProtocolQuery.cpp
  bool NvmeProtocolCommand(Machine& machine, IoctlCall& call);   // NvmeProtocolCommand.cpp
  // Device descriptor, SCSI address and device number (DiskStorageControls.cpp).
  bool StorageDeviceDescriptor(IoctlCall& call);
  bool ScsiGetAddress(IoctlCall& call);
  bool StorageGetDeviceNumber(IoctlCall& call);
};

// A readable trace of what happened to the machine (beyond the per-drive command lists).
struct JournalEntry {
  std::string device;
  std::string event;
};

class Machine {
 public:
  VirtualClock clock;
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<Volume> volumes;
  std::vector<JournalEntry> journal;
  DeviceTree tree;
  std::string computerName = "KESTREL-PC";
  std::map<uintptr_t, std::vector<int>> deviceInfoSets;  // SetupAPI lists by handle
  SystemState system;
  std::map<std::string, PulledDisk> pulledDisks;  // by disk id (HotPlug.cpp)
  std::map<uintptr_t, size_t> volumeSearches;    // FindFirstVolumeW handle -> next volume
  std::vector<TimedEvent> timedEvents;           // in time order (TimedEventLoader.cpp)

  // Paths are looked up through an index, rebuilt when devices are added; code that adds
  // a path to a device already in the list calls PathsChanged().
  Device* FindByPath(const std::string& path);
  void PathsChanged() { pathIndexSize_ = SIZE_MAX; }
  Device* FindById(const std::string& id);
  DiskDeviceModel* Disk(const std::string& id);

  HANDLE Open(Device* device);
  Device* Resolve(HANDLE handle);
  bool Close(HANDLE handle);
  size_t OpenHandleCount() const { return handles_.size(); }
  bool IsOpen(const Device* device) const;
  // A device that leaves the machine (a disk pulled out) leaves its open handles dead:
  // every call through them fails until they are closed.
  void CutHandles(const Device* device);
  bool IsCut(HANDLE handle) const { return cutHandles_.count(reinterpret_cast<uintptr_t>(handle)) > 0; }

  void Log(const std::string& device, const std::string& event) {
    journal.push_back({device, event});
  }

  // Runs one ATA command on a disk, applying the disk's command faults. `call` gets the
  // failure error when the fault fails the control call itself; returns false then.
  bool RunAta(DiskDeviceModel& disk, AtaRequest& request, AtaOutcome& outcome, IoctlCall& call,
              bool& shortReturn);

 private:
  std::map<uintptr_t, Device*> handles_;
  std::set<uintptr_t> cutHandles_;
  uintptr_t nextHandle_ = 0x1000;
  std::map<std::string, Device*> pathIndex_;  // lower-case path -> device
  size_t pathIndexSize_ = SIZE_MAX;            // devices.size() when the index was built
};

// The current machine and its lock.
Machine& Current();
std::recursive_mutex& Lock();
void SetCurrent(std::unique_ptr<Machine> machine);

// Loads a machine from fixture JSON text; throws std::runtime_error on a malformed fixture.
std::unique_ptr<Machine> ParseMachine(const std::string& jsonText);
// Makes a fixture the current machine: a name of the embedded set ("demo") or a file path.
void LoadMachine(const std::string& nameOrPath);
// The program a person watches (kestrel-sim.exe) runs the drives' self-tests in real seconds:
// nothing else moves the simulated clock there while a test runs, so it would never end.
void RunSelfTestsInRealTime(Machine& machine);
// Fixture texts compiled into the program (machines/*.json), by name without ".json".
const std::string* EmbeddedMachine(const std::string& name);

// Unplugs a disk and plugs it in again: it answers again and its drive has been power
// cycled (journal "replugged"). False when there is no such disk.
bool ReplugDisk(Machine& machine, const std::string& id);

// Real time the calling thread still owes the commands it ran (AtaOutcome::realSeconds);
// the seam waits it out after releasing the machine's lock.
double& PendingRealSeconds();
// After that wait: whether the command still stands. False when its disk was pulled out
// meanwhile (the handle is dead, and an erase that was running did not finish).
bool FinishRealTimeWait(HANDLE handle);

// Answers IOCTL_STORAGE_GET_DEVICE_NUMBER for a disk or one of its volumes.
bool AnswerDeviceNumber(IoctlCall& call, uint32_t deviceNumber, uint32_t partitionNumber);

// Last system error of the calling thread as the simulated seam sets it.
void SetError(uint32_t error);

}  // namespace sim
