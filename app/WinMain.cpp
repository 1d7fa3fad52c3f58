// The entry point: one copy of Kestrel at a time. A second start restores the running copy
// from the tray and ends; otherwise the main window is built and the message loop runs.
// kestrel-sim.exe also takes --machine NAME|FILE (the simulated PC, default "demo") and
// --user-language ID (the simulated user's language, e.g. 0x0804).
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/HandOver.h"
#include "app/MainForm.h"
#include "ui/Application.h"

#ifdef KESTREL_SIMULATED
#include "platform/sim/Machine.h"
#include "platform/sim/TimedEventRunner.h"
#endif

using namespace ui;

namespace {

// The program runs with administrator rights: DLLs come from the system folders and the
// program's own folder only, never from the current or the download folder.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesProc>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault) {
    setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  } else {
    SetDllDirectoryA("");  // takes the current folder out of the search
  }
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8(list[i]));
    LocalFree(list);
  }
  return arguments;
}

std::string ProgramPath() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof(path));
  return path;
}

#ifdef KESTREL_SIMULATED
// Takes the simulator's options out of the arguments and loads the machine.
bool LoadSimulatedMachine(std::vector<std::string>& arguments) {
  std::string machine = "demo";
  long language = -1;
  for (size_t i = 0; i + 1 < arguments.size();) {
    if (arguments[i] == "--machine") {
      machine = arguments[i + 1];
    } else if (arguments[i] == "--user-language") {
      char* end = nullptr;
      language = std::strtol(arguments[i + 1].c_str(), &end, 0);
      if (*end || language < 0 || language > 0xFFFF) {
        MessageBoxA(nullptr, "--user-language takes a language id from 0 to 0xFFFF",
                    "Kestrel", MB_ICONERROR);
        return false;
      }
    } else {
      ++i;
      continue;
    }
    arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
  }
  try {
    sim::LoadMachine(machine);
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, error.what(), "Kestrel", MB_ICONERROR);
    return false;
  }
  if (language >= 0) sim::Current().system.version.userLanguage = static_cast<uint16_t>(language);
  sim::RunSelfTestsInRealTime(sim::Current());
  sim::StartTimedEvents();  // the machine file's hot-plugs, timed from here
  return true;
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearch();
  TfrmMainForm::StartInfo start{Arguments(), ProgramPath()};
#ifdef KESTREL_SIMULATED
  if (!LoadSimulatedMachine(start.arguments)) return 1;
#endif

  // Global: a copy in another user's session (fast user switching, a remote desktop) counts
  // too, so that no second copy runs beside an erase. A copy of another user may have made
  // the mutex with rights that do not let this user open it: that is a copy running as well.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "Global\\Kestrel");
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) {
    HandOver();
    if (mutex) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
    return 0;
  }

  Application->Initialize();
  try {
    auto form = std::make_unique<TfrmMainForm>(start);
    if (!form->EndedDuringConstruction()) {
      Application->CreateForm(form.get());
      form->FormCreate();
      form->Show();
      Application->Run();
    }
  } catch (const std::exception& error) {
    Application->HandleException(error);
  }
  return 0;  // the mutex stays owned until the process ends
}
