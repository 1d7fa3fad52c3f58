// CreateFileA, CloseHandle and DeviceIoControl on the simulated machine.
#include <chrono>
#include <cstring>
#include <thread>
#include <stdexcept>

#include "platform/os.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimFiles.h"

namespace os {

namespace {

// One pass of opening a device path under the machine's lock.
struct OpenStep {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  double waitSeconds = 0;  // real time the open blocks before its second pass
};

// The first pass applies the device's open faults; a real-time stall ends it with the time
// to wait, and the second pass then opens whatever the path leads to by that time (a disk
// pulled out meanwhile is gone, as on a real PC).
OpenStep OpenDevicePath(LPCSTR fileName, bool firstPass) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  OpenStep step;
  sim::Device* device = fileName ? machine.FindByPath(fileName) : nullptr;
  if (!device || device->unplugged) {
    machine.Log(fileName ? fileName : "", "open failed: no such device");
    step.error = ERROR_FILE_NOT_FOUND;
    return step;
  }
  const sim::FaultRule* fault =
      firstPass ? device->faults.Take(sim::FaultSite::Open, -1, 0) : nullptr;
  if (fault && fault->kind == sim::FaultKind::Stall) {
    machine.Log(device->id, "open fault: stalls");
    machine.clock.AdvanceSeconds(fault->seconds);
    step.waitSeconds = fault->realSeconds;
    if (step.waitSeconds > 0) return step;
  } else if (fault) {
    machine.Log(device->id, "open fault: error " + std::to_string(fault->error));
    if (fault->kind == sim::FaultKind::Throw) {
      SetLastError(fault->error);
      throw std::runtime_error("simulated open fault");
    }
    step.error = fault->error;
    return step;
  }
  step.handle = machine.Open(device);
  return step;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
  // "X:\..." names a file of the simulated folders; device paths begin with "\\".
  if (fileName && std::strlen(fileName) > 2 && fileName[1] == ':') {
    std::lock_guard<std::recursive_mutex> guard(sim::Lock());
    sim::Machine& machine = sim::Current();
    sim::Device* file =
        sim::OpenFileModel(machine, sim::FileSystemPath(machine, fileName), disposition);
    if (!file) return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return machine.Open(file);
  }
  OpenStep step = OpenDevicePath(fileName, true);
  if (step.waitSeconds > 0) {
    // The open blocks the calling thread only: the machine stays free for other threads.
    std::this_thread::sleep_for(std::chrono::duration<double>(step.waitSeconds));
    step = OpenDevicePath(fileName, false);
  }
  SetLastError(step.error);
  return step.handle;
}

BOOL CloseHandle(HANDLE handle) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (!sim::Current().Close(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace {

// The call's answer, with its system error in `error`: the caller sets the last error once
// the machine's lock is released, as releasing it may touch the thread's last error.
BOOL DeviceIoControlLocked(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                           DWORD outSize, LPDWORD returned, DWORD& error) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  if (returned) *returned = 0;
  sim::Device* device = machine.Resolve(handle);
  if (!device) {
    error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (device->unplugged || machine.IsCut(handle)) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return FALSE;
  }
  const sim::FaultRule* fault = device->faults.Take(sim::FaultSite::Ioctl, -1, code);
  if (fault && fault->kind == sim::FaultKind::Stall) {
    // The call runs, and its caller waits besides (after the lock is released).
    machine.Log(device->id, "control fault: stalls");
    machine.clock.AdvanceSeconds(fault->seconds);
    sim::PendingRealSeconds() += fault->realSeconds;
  } else if (fault) {
    machine.Log(device->id, "control fault: error " + std::to_string(fault->error));
    if (fault->kind == sim::FaultKind::Throw) {
      SetLastError(fault->error);
      throw std::runtime_error("simulated control fault");
    }
    if (fault->kind == sim::FaultKind::Unplug) {
      device->unplugged = true;
      error = ERROR_DEVICE_NOT_CONNECTED;
    } else {
      error = fault->error;
    }
    return FALSE;
  }
  sim::IoctlCall call;
  call.code = code;
  call.in = in;
  call.inSize = inSize;
  call.out = out;
  call.outSize = outSize;
  call.handle = reinterpret_cast<uintptr_t>(handle);
  if (!device->Control(machine, call)) {
    // A buffer too small for the whole answer still gets its part (the count to ask for).
    if (returned && call.error == ERROR_MORE_DATA) *returned = call.returned;
    error = call.error ? call.error : ERROR_GEN_FAILURE;
    return FALSE;
  }
  if (returned) *returned = call.returned;
  error = ERROR_SUCCESS;
  return TRUE;
}

}  // namespace

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                     DWORD outSize, LPDWORD returned, LPOVERLAPPED) {
  DWORD error = ERROR_SUCCESS;
  const BOOL done =
      DeviceIoControlLocked(handle, code, in, inSize, out, outSize, returned, error);
  double& owed = sim::PendingRealSeconds();
  if (owed > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(owed));
    owed = 0;
    if (!sim::FinishRealTimeWait(handle)) {
      // The disk was pulled out while the command ran: the call never completes.
      if (returned) *returned = 0;
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return FALSE;
    }
  }
  SetLastError(error);
  return done;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  count->QuadPart = sim::Current().clock.Read();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = sim::VirtualClock::kFrequency;
  return TRUE;
}

}  // namespace os
