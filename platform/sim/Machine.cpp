#include "platform/sim/Machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/os.h"

namespace sim {

namespace {

// Paths compare without regard to case.
std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Deterministic noise for the Garbage fault.
void FillNoise(uint8_t* data, uint32_t length) {
  uint32_t state = 0x2545F491u;
  for (uint32_t i = 0; i < length; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    data[i] = static_cast<uint8_t>(state);
  }
}

}  // namespace

Device* Machine::FindByPath(const std::string& path) {
  if (pathIndexSize_ != devices.size()) {
    pathIndex_.clear();
    for (auto& device : devices)
      for (const auto& p : device->paths) pathIndex_.emplace(LowerCase(p), device.get());
    pathIndexSize_ = devices.size();
  }
  auto it = pathIndex_.find(LowerCase(path));
  return it == pathIndex_.end() ? nullptr : it->second;
}

Device* Machine::FindById(const std::string& id) {
  for (auto& device : devices)
    if (device->id == id) return device.get();
  return nullptr;
}

DiskDeviceModel* Machine::Disk(const std::string& id) {
  return dynamic_cast<DiskDeviceModel*>(FindById(id));
}

HANDLE Machine::Open(Device* device) {
  uintptr_t value = nextHandle_;
  nextHandle_ += 4;
  handles_[value] = device;
  return reinterpret_cast<HANDLE>(value);
}

Device* Machine::Resolve(HANDLE handle) {
  auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
  return it == handles_.end() ? nullptr : it->second;
}

bool Machine::Close(HANDLE handle) {
  const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
  auto it = handles_.find(key);
  if (it == handles_.end()) return false;
  Device* device = it->second;
  handles_.erase(it);
  cutHandles_.erase(key);
  device->Closed(*this, key);
  return true;
}

void Machine::CutHandles(const Device* device) {
  for (const auto& handle : handles_)
    if (handle.second == device) cutHandles_.insert(handle.first);
}

bool Machine::IsOpen(const Device* device) const {
  for (const auto& handle : handles_)
    if (handle.second == device) return true;
  return false;
}

bool Machine::RunAta(DiskDeviceModel& disk, AtaRequest& request, AtaOutcome& outcome,
                     IoctlCall& call, bool& shortReturn) {
  shortReturn = false;
  const FaultRule* fault = disk.faults.Take(FaultSite::Command, request.current[6], call.code);
  if (fault && fault->kind == FaultKind::Fail) {
    Log(disk.id, "command fault: control call fails");
    call.error = fault->error;
    return false;
  }
  if (fault && fault->kind == FaultKind::Throw) {
    Log(disk.id, "command fault: the driver raises an exception");
    os::SetLastError(fault->error);
    throw std::runtime_error("simulated command fault");
  }
  if (fault && fault->kind == FaultKind::Unplug) {
    Log(disk.id, "unplugged");
    disk.unplugged = true;
    call.error = ERROR_DEVICE_NOT_CONNECTED;
    return false;
  }

  // NoData: the drive runs, but its data never reaches the caller's buffer.
  std::vector<uint8_t> scratch;
  uint8_t* callerData = request.data;
  if (fault && fault->kind == FaultKind::NoData && request.direction == DataDirection::In) {
    scratch.resize(request.length);
    request.data = scratch.data();
  }
  request.now = clock.Seconds();
  outcome = disk.drive.Execute(request, fault && fault->kind == FaultKind::Reject);
  request.data = callerData;
  clock.AdvanceSeconds(outcome.seconds);
  PendingRealSeconds() += outcome.realSeconds;

  if (!fault) return true;
  const bool dataIn = request.direction == DataDirection::In && request.data;
  switch (fault->kind) {
    case FaultKind::Error:
      outcome.current[0] |= kErrorAbrt;
      outcome.current[6] |= kStatusErr;
      break;
    case FaultKind::NoData:
      outcome.transferred = 0;
      break;
    case FaultKind::BadChecksum:
      if (dataIn && request.length >= 512) request.data[511] += 0x5A;
      break;
    case FaultKind::Stall:
      clock.AdvanceSeconds(fault->seconds);
      PendingRealSeconds() += fault->realSeconds;
      break;
    case FaultKind::Short:
      shortReturn = true;
      break;
    case FaultKind::Garbage:
      if (dataIn) FillNoise(request.data, request.length);
      break;
    case FaultKind::Zeros:
      if (dataIn) std::memset(request.data, 0, request.length);
      break;
    case FaultKind::Replace:
      if (dataIn) {
        std::memset(request.data, 0, request.length);
        if (!fault->data.empty())
          std::memcpy(request.data, fault->data.data(),
                      std::min<size_t>(fault->data.size(), request.length));
      }
      break;
    default:
      break;
  }
  Log(disk.id, "command fault applied");
  return true;
}

namespace {
std::unique_ptr<Machine>& Slot() {
  static std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  return machine;
}
}  // namespace

Machine& Current() { return *Slot(); }

std::recursive_mutex& Lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

void SetCurrent(std::unique_ptr<Machine> machine) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Slot() = std::move(machine);
}

bool ReplugDisk(Machine& machine, const std::string& id) {
  DiskDeviceModel* disk = machine.Disk(id);
  if (!disk) return false;
  disk->unplugged = false;
  disk->drive.security.PowerCycle();
  disk->drive.selfTest.Interrupt(machine.clock.Seconds());
  disk->nvme.selfTest.Interrupt(machine.clock.Seconds());
  machine.Log(id, "replugged");
  return true;
}

double& PendingRealSeconds() {
  thread_local double seconds = 0;
  return seconds;
}

bool FinishRealTimeWait(HANDLE handle) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Machine& machine = Current();
  if (machine.IsCut(handle)) return false;
  if (auto* disk = dynamic_cast<DiskDeviceModel*>(machine.Resolve(handle)))
    disk->drive.security.eraseRunning = false;
  return true;
}

}  // namespace sim
