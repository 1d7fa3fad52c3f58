// The resident-cost probe (bench/resident.sh), run under the same Wine as Kestrel: counts what
// Kestrel's process holds, and sends its window device changes and drive switches.
//   resident-probe.exe count LABEL              one line of counts
//   resident-probe.exe devices COUNT BURST MS   COUNT device changes, BURST at a time, MS apart
//   resident-probe.exe switches COUNT MS        COUNT drive switches, MS apart
// Counts: GDI objects (the process's GDI handle table, which Wine keeps where Windows does: in
// the process, pointed to by its PEB), windows (top-level, message-only and all their children
// of the process), handles (the system's handle list, by owner) and, for the record, what
// GetProcessTimes, GetGuiResources and GetProcessHandleCount say (with the error when 0).
#include <windows.h>
#include <winternl.h>
#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

HWND FindKestrel() {
  for (int tries = 0; tries < 600; ++tries) {
    if (HWND window = FindWindowA("TfrmMainForm", "Kestrel")) return window;
    Sleep(100);
  }
  return nullptr;
}

// Wine's layout of one entry of the GDI handle table (24 bytes on 64-bit); Type 0 is free.
struct GdiHandleEntry {
  UINT64 object;
  ULONG owner;
  USHORT unique;
  UCHAR type;
  UCHAR flags;
  UINT64 userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "GDI handle entry layout");
constexpr size_t kGdiHandles = 0x10000;
constexpr size_t kPebGdiTableOffset = 0xF8;  // PEB.GdiSharedHandleTable, 64-bit

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
using QuerySystem = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

void* Ntdll(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name));
}

// Live GDI objects by type, read from the process's handle table; empty when unreadable.
std::map<int, int> GdiObjects(HANDLE process) {
  std::map<int, int> byType;
  PROCESS_BASIC_INFORMATION basic{};
  auto query = reinterpret_cast<QueryProcess>(Ntdll("NtQueryInformationProcess"));
  if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return byType;
  UINT64 table = 0;
  const auto* tableField = reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset;
  if (!ReadProcessMemory(process, tableField, &table, sizeof table, nullptr) || !table)
    return byType;
  std::vector<GdiHandleEntry> entries(kGdiHandles);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size() * sizeof(GdiHandleEntry), nullptr))
    return byType;
  for (const GdiHandleEntry& entry : entries)
    if (entry.type) ++byType[entry.type];
  return byType;
}

int Total(const std::map<int, int>& byType) {
  int total = 0;
  for (const auto& type : byType) total += type.second;
  return total;
}

// The handle list of the whole system (SystemHandleInformation), counted for one process.
struct HandleEntry {
  ULONG ownerPid;
  UCHAR objectType;
  UCHAR flags;
  USHORT value;
  PVOID object;
  ACCESS_MASK access;
};
int SystemHandles(DWORD pid) {
  auto query = reinterpret_cast<QuerySystem>(Ntdll("NtQuerySystemInformation"));
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const NTSTATUS status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004)) {  // length mismatch: grow and ask again
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
  const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
  int mine = 0;
  for (ULONG i = 0; i < count; ++i)
    if (entries[i].ownerPid == pid) ++mine;
  return mine;
}

struct WindowCount {
  DWORD pid;
  int windows = 0;
  int visible = 0;
};
BOOL CALLBACK CountChild(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<WindowCount*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == count->pid) ++count->windows;
  return TRUE;
}
BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<WindowCount*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != count->pid) return TRUE;
  ++count->windows;
  if (IsWindowVisible(window)) ++count->visible;
  EnumChildWindows(window, CountChild, data);
  return TRUE;
}
WindowCount Windows(DWORD pid) {
  WindowCount count{pid};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  // Message-only windows are not top-level windows: EnumWindows skips them.
  for (HWND window = nullptr; (window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr));)
    CountTopLevel(window, reinterpret_cast<LPARAM>(&count));
  return count;
}

int Count(HWND kestrel, const char* label) {
  DWORD pid = 0;
  GetWindowThreadProcessId(kestrel, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) {
    std::fprintf(stderr, "resident-probe: cannot open process %lu (%lu)\n", pid, GetLastError());
    return 2;
  }
  const std::map<int, int> gdi = GdiObjects(process);
  std::string types;
  for (const auto& type : gdi)
    types += " " + std::to_string(type.first) + ":" + std::to_string(type.second);
  const WindowCount windows = Windows(pid);
  SetLastError(0xdeadbeef);
  const DWORD guiGdi = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD guiGdiError = GetLastError();
  SetLastError(0xdeadbeef);
  const DWORD guiUser = GetGuiResources(process, GR_USEROBJECTS);
  const DWORD guiUserError = GetLastError();
  DWORD handleCount = 0;
  SetLastError(0xdeadbeef);
  const bool counted = GetProcessHandleCount(process, &handleCount);
  const DWORD handleCountError = GetLastError();
  FILETIME created, ended, kernel, user;
  double cpu = -1;
  if (GetProcessTimes(process, &created, &ended, &kernel, &user))
    cpu = (static_cast<double>(kernel.dwLowDateTime) + kernel.dwHighDateTime * 4294967296.0 +
           user.dwLowDateTime + user.dwHighDateTime * 4294967296.0) / 1e7;
  std::printf("%s: gdi %d (by type%s) windows %d (visible top-level %d) handles %d"
              " | GetProcessTimes %.2f s | GetGuiResources gdi %lu (error %lu) user %lu (error %lu)"
              " | GetProcessHandleCount %s%lu (error %lu)\n",
              label, gdi.empty() ? -1 : Total(gdi), types.c_str(), windows.windows, windows.visible,
              SystemHandles(pid), cpu, guiGdi, guiGdi ? 0 : guiGdiError, guiUser,
              guiUser ? 0 : guiUserError, counted ? "" : "failed ", handleCount,
              counted ? 0 : handleCountError);
  CloseHandle(process);
  return 0;
}

// Checks the GDI table reader on this process: one brush more must show as one object more.
bool GdiReaderWorks() {
  const int before = Total(GdiObjects(GetCurrentProcess()));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  const int during = Total(GdiObjects(GetCurrentProcess()));
  DeleteObject(brush);
  const int after = Total(GdiObjects(GetCurrentProcess()));
  if (before > 0 && during == before + 1 && after == before) return true;
  std::fprintf(stderr, "resident-probe: GDI table reader fails its check (%d, %d, %d)\n", before,
               during, after);
  return false;
}

void DeviceChanges(HWND kestrel, int count, int burst, int pauseMs) {
  for (int sent = 0; sent < count;) {
    for (int i = 0; i < burst && sent < count; ++i, ++sent)
      PostMessageA(kestrel, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    Sleep(pauseMs);
  }
}

BOOL CALLBACK FindCombo(HWND window, LPARAM data) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, "ComboBox") != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

// A move in the closed drive list, as a key press there makes it: the new selection, then
// the list's change notification to its parent.
int DriveSwitches(HWND kestrel, int count, int intervalMs) {
  HWND combo = nullptr;
  EnumChildWindows(kestrel, FindCombo, reinterpret_cast<LPARAM>(&combo));
  if (!combo) {
    std::fprintf(stderr, "resident-probe: no drive list\n");
    return 2;
  }
  DWORD_PTR result = 0;
  for (int i = 0; i < count; ++i) {
    SendMessageTimeoutA(combo, CB_GETCOUNT, 0, 0, SMTO_NORMAL, 30000, &result);
    const int drives = static_cast<int>(result);
    SendMessageTimeoutA(combo, CB_GETCURSEL, 0, 0, SMTO_NORMAL, 30000, &result);
    const int next = drives > 0 ? (static_cast<int>(result) + 1) % drives : 0;
    SendMessageTimeoutA(combo, CB_SETCURSEL, next, 0, SMTO_NORMAL, 30000, &result);
    const WPARAM notice = MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE);
    SendMessageTimeoutA(GetParent(combo), WM_COMMAND, notice, reinterpret_cast<LPARAM>(combo),
                        SMTO_NORMAL, 30000, &result);
    Sleep(intervalMs);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc < 3 || (command == "devices" && argc < 5) || (command == "switches" && argc < 4)) {
    std::fprintf(stderr, "usage: resident-probe count LABEL | devices COUNT BURST MS"
                         " | switches COUNT MS\n");
    return 1;
  }
  HWND kestrel = FindKestrel();
  if (!kestrel) {
    std::fprintf(stderr, "resident-probe: no Kestrel window\n");
    return 2;
  }
  if (command == "count") return GdiReaderWorks() ? Count(kestrel, argv[2]) : 3;
  if (command == "devices") {
    DeviceChanges(kestrel, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  if (command == "switches") return DriveSwitches(kestrel, std::atoi(argv[2]), std::atoi(argv[3]));
  std::fprintf(stderr, "resident-probe: no command %s\n", command.c_str());
  return 1;
}
