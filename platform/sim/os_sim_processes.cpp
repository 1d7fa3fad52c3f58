// CreateProcessA and its companions on the simulated Windows. Only registered programs
// start: an image found nowhere fails with ERROR_FILE_NOT_FOUND, as Windows fails a path
// that does not exist, so a bare program name never runs by accident.
#include <algorithm>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimProcesses.h"

namespace sim {

bool ProcessModel::Control(Machine&, IoctlCall& call) {
  call.error = ERROR_INVALID_FUNCTION;
  return false;
}

bool ProcessModel::Ended(const Machine& machine) const {
  return terminated || machine.clock.Now() >= endsAt;
}

void RegisterProgram(Machine& machine, const std::string& image, ProgramHandler handler) {
  machine.system.programs[Lower(image)] = std::move(handler);
}

std::string ImageOfCommandLine(const char* applicationName, const char* commandLine) {
  if (applicationName && *applicationName) return applicationName;
  std::string line = commandLine ? commandLine : "";
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return line.substr(0, line.find(' '));
}

namespace {

const ProgramHandler* FindProgram(Machine& machine, const std::string& image) {
  auto& programs = machine.system.programs;
  if (auto it = programs.find(Lower(image)); it != programs.end()) return &it->second;
  const size_t slash = image.find_last_of('\\');
  if (slash == std::string::npos) return nullptr;  // no folder: Windows would search, we refuse
  if (!FindFile(machine, image)) return nullptr;   // a written program must exist on disk
  if (auto it = programs.find(Lower(image.substr(slash + 1))); it != programs.end())
    return &it->second;
  return nullptr;
}

template <typename T>
T* Resolve(HANDLE handle) {
  return dynamic_cast<T*>(Current().Resolve(handle));
}

#ifdef _WIN32
// Starts the image for real; standard handles are not passed on.
BOOL StartReal(Machine& machine, const std::string& image, const std::string& line,
               DWORD flags, LPPROCESS_INFORMATION processInformation) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION real{};
  std::string mutableLine = line;
  if (!::CreateProcessA(image.c_str(), &mutableLine[0], nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &real)) {
    machine.Log("process", "not started: " + line);
    return FALSE;
  }
  machine.Log("process", "start " + line);
  auto process = std::make_unique<RealProcessModel>();
  process->id = "process:" + image;
  process->commandLine = line;
  process->process = real.hProcess;
  process->thread = real.hThread;
  Device* device = process.get();
  machine.devices.push_back(std::move(process));
  processInformation->hProcess = machine.Open(device);
  processInformation->hThread = machine.Open(device);
  processInformation->dwProcessId = real.dwProcessId;
  processInformation->dwThreadId = real.dwThreadId;
  return TRUE;
}
#endif

}  // namespace

#ifdef _WIN32
// The simulated Windows folder's programs are the simulation's alone: Wine has real ones of
// the same names, which must never answer for the simulated machine.
bool ExistsOnRealDisk(const Machine& machine, const std::string& image) {
  if (Lower(image).rfind(Lower(machine.system.WindowsFolder()), 0) == 0) return false;
  const DWORD attributes = ::GetFileAttributesA(image.c_str());
  return image.find('\\') != std::string::npos && attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#endif

RealProcessModel::~RealProcessModel() {
#ifdef _WIN32
  if (process) ::CloseHandle(process);
  if (thread) ::CloseHandle(thread);
#endif
}

}  // namespace sim

namespace os {

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID, LPCSTR,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  const std::string image = sim::ImageOfCommandLine(applicationName, commandLine);
  const std::string line = commandLine ? commandLine : image;
  const sim::ProgramHandler* program = sim::FindProgram(machine, image);
#ifdef _WIN32
  if (!program && processInformation && sim::ExistsOnRealDisk(machine, image))
    return sim::StartReal(machine, image, line, flags, processInformation);
#else
  (void)flags;
#endif
  if (!program || !processInformation) {
    machine.Log("process", "not started: " + line);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  machine.Log("process", "start " + line);
  const sim::ProgramResult result = (*program)(machine, line);
  auto process = std::make_unique<sim::ProcessModel>();
  process->id = "process:" + image;
  process->commandLine = line;
  process->exitCode = result.exitCode;
  process->endsAt = machine.clock.Now() +
                    static_cast<int64_t>(result.runSeconds * sim::VirtualClock::kFrequency);
  if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    if (auto* pipe = sim::Resolve<sim::PipeModel>(startupInfo->hStdOutput))
      pipe->bytes.insert(pipe->bytes.end(), result.output.begin(), result.output.end());
  }
  sim::Device* device = process.get();
  machine.devices.push_back(std::move(process));
  processInformation->hProcess = machine.Open(device);
  processInformation->hThread = machine.Open(device);
  processInformation->dwProcessId = static_cast<DWORD>(machine.devices.size());
  processInformation->dwThreadId = processInformation->dwProcessId;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
#ifdef _WIN32
  // A real program is waited for without the machine's lock: other threads (the window's,
  // while a worker waits for an installer) go on using the machine meanwhile.
  HANDLE realProcess = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(sim::Lock());
    if (auto* real = sim::Resolve<sim::RealProcessModel>(handle)) realProcess = real->process;
  }
  if (realProcess) return ::WaitForSingleObject(realProcess, milliseconds);
#endif
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  auto* process = sim::Resolve<sim::ProcessModel>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (process->Ended(machine)) return WAIT_OBJECT_0;
  const int64_t left = process->endsAt - machine.clock.Now();
  const int64_t limit = static_cast<int64_t>(milliseconds) * (sim::VirtualClock::kFrequency / 1000);
  if (milliseconds != INFINITE && limit < left) {
    machine.clock.AdvanceSeconds(static_cast<double>(limit) / sim::VirtualClock::kFrequency);
    return WAIT_TIMEOUT;
  }
  machine.clock.AdvanceSeconds(static_cast<double>(left) / sim::VirtualClock::kFrequency);
  return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  auto* process = sim::Resolve<sim::ProcessModel>(handle);
  if (!process || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
#ifdef _WIN32
  if (auto* real = dynamic_cast<sim::RealProcessModel*>(process))
    return ::GetExitCodeProcess(real->process, exitCode);
#endif
  *exitCode = process->Ended(machine) ? process->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  auto* process = sim::Resolve<sim::ProcessModel>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
#ifdef _WIN32
  if (auto* real = dynamic_cast<sim::RealProcessModel*>(process)) {
    if (!::TerminateProcess(real->process, exitCode)) return FALSE;
    machine.Log("process", "terminated " + process->commandLine);
    return TRUE;
  }
#endif
  if (process->Ended(machine)) {
    SetLastError(ERROR_ACCESS_DENIED);  // Windows refuses to end a process that has ended
    return FALSE;
  }
  process->terminated = true;
  process->exitCode = exitCode;
  machine.Log("process", "terminated " + process->commandLine);
  return TRUE;
}

BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES, DWORD) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  if (!readPipe || !writePipe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto pipe = std::make_unique<sim::PipeModel>();
  pipe->id = "pipe";
  sim::Device* device = pipe.get();
  machine.devices.push_back(std::move(pipe));
  *readPipe = machine.Open(device);
  *writePipe = machine.Open(device);
  static_cast<sim::PipeModel*>(device)->writeEnd = *writePipe;
  return TRUE;
}

}  // namespace os
