// GetModuleHandleA and GetProcAddress on the simulated Windows, and the kernel32 entry
// points the program binds at the time of use.
#include "platform/os.h"
#include "platform/sim/Machine.h"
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

template <typename F>
FARPROC Proc(F function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

namespace sim {

std::vector<ExportEntry> Kernel32Exports(const OsRecord& os) {
  std::vector<ExportEntry> exports;
  if (os.platform != VER_PLATFORM_WIN32_NT) return exports;
  const bool xp = os.major > 5 || (os.major == 5 && os.minor >= 1);
  const bool xpSp2 = os.major > 5 || (os.major == 5 && (os.minor >= 2 || os.servicePackMajor >= 2));
  if (xp) exports.push_back({"GetNativeSystemInfo", Proc(&SimGetNativeSystemInfo)});
  if (os.major >= 6) exports.push_back({"GetProductInfo", Proc(&SimGetProductInfo)});
  if (xpSp2) exports.push_back({"IsWow64Process", Proc(&SimIsWow64Process)});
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
  if (procName && !os.missingExports.count(procName))
    for (const auto& entry : exports)
      if (std::string(entry.name) == procName) return entry.proc;
  SetLastError(127);  // ERROR_PROC_NOT_FOUND
  return nullptr;
}

}  // namespace os
