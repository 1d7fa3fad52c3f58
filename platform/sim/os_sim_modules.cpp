// Libraries on the simulated Windows: kernel32 with the entry points the program binds at
// the time of use, and the libraries LoadLibraryA finds in the system folder, which load
// only when the file holds a library image the simulation knows.
#include "platform/os.h"
#include "platform/sim/Machine.h"
#include "platform/sim/SimDriverImages.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimModules.h"

namespace {

constexpr uintptr_t kKernel32 = 0x7C800000;

sim::OsRecord& Version() { return sim::Current().system.version; }

void WINAPI SimGetNativeSystemInfo(LPSYSTEM_INFO info) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = Version().nativeArchitecture;
  info->dwPageSize = 4096;
  info->dwNumberOfProcessors = 4;
  info->dwAllocationGranularity = 65536;
}

BOOL WINAPI SimGetProductInfo(DWORD, DWORD, DWORD, DWORD, PDWORD type) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  *type = Version().productInfo;
  return TRUE;
}

BOOL WINAPI SimIsWow64Process(HANDLE, BOOL* wow64) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  *wow64 = Version().wow64 ? TRUE : FALSE;
  return TRUE;
}

BOOL WINAPI SimWow64Disable(PVOID* previous) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  *previous = reinterpret_cast<PVOID>(sim::RedirectionDisabled() ? 1 : 0);
  sim::SetRedirectionDisabled(true);
  sim::Current().Log("thread", "file-system redirection off");
  return TRUE;
}

BOOL WINAPI SimWow64Revert(PVOID previous) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::SetRedirectionDisabled(previous != nullptr);
  sim::Current().Log("thread", "file-system redirection restored");
  return TRUE;
}

// The image name of a loaded module, or "" when the handle is none.
std::string ModuleImage(HMODULE module) {
  auto& handles = sim::Current().system.handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(module));
  if (it == handles.end() || it->second.rfind(sim::kModuleTag, 0) != 0) return "";
  const std::string tag = it->second.substr(sizeof(sim::kModuleTag) - 1);
  return tag.substr(0, tag.find('|'));
}

}  // namespace

namespace sim {

std::vector<ExportEntry> Kernel32Exports(const OsRecord& os) {
  std::vector<ExportEntry> exports;
  if (os.platform != VER_PLATFORM_WIN32_NT) return exports;
  const bool xp = os.major > 5 || (os.major == 5 && os.minor >= 1);
  const bool xpSp2 = os.major > 5 || (os.major == 5 && (os.minor >= 2 || os.servicePackMajor >= 2));
  if (xp) exports.push_back({"GetNativeSystemInfo", sim::Proc(&SimGetNativeSystemInfo)});
  if (os.major >= 6) exports.push_back({"GetProductInfo", sim::Proc(&SimGetProductInfo)});
  if (xpSp2) exports.push_back({"IsWow64Process", sim::Proc(&SimIsWow64Process)});
  if (xpSp2 && os.Is64Bit()) {
    exports.push_back({"Wow64DisableWow64FsRedirection", sim::Proc(&SimWow64Disable)});
    exports.push_back({"Wow64RevertWow64FsRedirection", sim::Proc(&SimWow64Revert)});
  }
  return exports;
}

}  // namespace sim

namespace os {

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName && sim::Lower(moduleName) == "kernel32.dll")
    return reinterpret_cast<HMODULE>(kKernel32);
  SetLastError(126);  // ERROR_MOD_NOT_FOUND
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::OsRecord& os = Version();
  std::vector<sim::ExportEntry> exports;
  if (reinterpret_cast<uintptr_t>(module) == kKernel32) exports = sim::Kernel32Exports(os);
  else exports = sim::LibraryExports(ModuleImage(module));
  if (procName && !os.missingExports.count(procName))
    for (const auto& entry : exports)
      if (std::string(entry.name) == procName) return entry.proc;
  SetLastError(127);  // ERROR_PROC_NOT_FOUND
  return nullptr;
}

// A bare name is looked up in the system folder the process sees: a 32-bit process on
// 64-bit Windows loads from the 32-bit one whatever its thread's redirection switch says.
HMODULE LoadLibraryA(LPCSTR fileName) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  const sim::SystemState& state = machine.system;
  std::string path = fileName ? fileName : "";
  if (path.find('\\') == std::string::npos)
    path = (state.version.wow64 ? state.WindowsFolder() + "\\SysWOW64" : state.SystemFolder()) +
           "\\" + path;
  sim::FileModel* file = sim::FindFile(machine, path);
  const std::string image = file ? sim::DriverImageName(file->bytes) : "";
  if (image.empty() || image.find(".dll") == std::string::npos) {
    machine.Log(path, file ? "load failed: not a library" : "load failed: no such file");
    SetLastError(file ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  machine.Log(path, "loaded");
  return reinterpret_cast<HMODULE>(
      machine.system.NewHandle(sim::kModuleTag + image + "|" + sim::Lower(path)));
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (ModuleImage(module).empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sim::Current().system.handles.erase(reinterpret_cast<uintptr_t>(module));
  return TRUE;
}

}  // namespace os
