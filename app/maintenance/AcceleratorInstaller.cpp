// The accelerator's installer (AcceleratorInstaller.h).
#include "app/maintenance/AcceleratorInstaller.h"

#include <windows.h>

#include <cstdio>
#include <random>

#include "disklib/system/CipherFile.h"
#include "disklib/system/HiTimer.h"
#include "disklib/system/OS.h"
#include "platform/os.h"
#include "ui/Application.h"

using namespace ui;

namespace {

// A question (the system check, the state of a disk) is answered at once: one that takes
// longer than this gives no answer. A switch or the uninstall changes the system and is
// left to finish, up to the second bound: ended half-way it could leave the accelerator
// half switched.
constexpr DWORD kQueryWaitMs = 5000;
constexpr DWORD kChangeWaitMs = 2 * 60 * 1000;

bool ChangesState(const std::string& tail) {
  const std::string command = tail.substr(0, tail.find(' '));
  return command == "/e" || command == "/d" || command == "/u";
}

// A new folder in `parent` with a random name, made by this call: nothing placed there
// earlier by someone else can be in it. Empty when none could be made.
std::string MakePrivateFolder(const std::string& parent) {
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof(name), "kestrel-%08x%08x", random(), random());
    const std::string folder = parent + name + "\\";
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return "";
}

// Waits for the installer up to `bound`; with `pump` the window's messages flow meanwhile
// (the caller has withdrawn the window's actions). True when it ended.
bool WaitForInstaller(HANDLE process, DWORD bound, bool pump) {
  if (!pump) return os::WaitForSingleObject(process, bound) == WAIT_OBJECT_0;
  constexpr DWORD kSliceMs = 50;
  for (DWORD waited = 0; waited < bound; waited += kSliceMs) {
    if (os::WaitForSingleObject(process, kSliceMs) == WAIT_OBJECT_0) return true;
    Application->ProcessMessages();
  }
  return false;
}

// Starts the installer hidden and waits for it (see the bounds above); a switch lets the
// window's messages flow when `pump` is set. One still running then is ended and waited
// for, so that its files can go, and gives no answer (-1). The path is quoted: a temporary
// folder with a blank would otherwise split it, and Windows would try to start the first
// part.
int RunHidden(const std::string& installer, const std::string& tail, bool pump) {
  std::string line = "\"" + installer + "\" " + tail;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!os::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
    return -1;
  const bool change = ChangesState(tail);
  int exitCode = -1;
  if (WaitForInstaller(process.hProcess, change ? kChangeWaitMs : kQueryWaitMs, change && pump)) {
    DWORD code = 0;
    if (os::GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
  } else {
    os::TerminateProcess(process.hProcess, 1);
    os::WaitForSingleObject(process.hProcess, kQueryWaitMs);
  }
  os::CloseHandle(process.hProcess);
  os::CloseHandle(process.hThread);
  return exitCode;
}

}  // namespace

void AcceleratorInstaller::Load(const std::string& programFolder) {
  programFolder_ = programFolder;
  char temp[1024] = {};
  GetTempPathA(sizeof(temp), temp);
  tempFolder_ = temp;
  // Text mode, as the package tool writes the table for.
  if (FILE* file = std::fopen((programFolder_ + "data.dat").c_str(), "r")) {
    if (std::fread(keyTable_.data(), 1, keyTable_.size(), file) != keyTable_.size()) {
      // A short table is used as far as it was read; the rest stays zero.
    }
    std::fclose(file);
  }
}

int AcceleratorInstaller::Run(const std::string& tail, bool pumpWhileChanging) const {
  const bool x64 = OS::IsNative64();
  const std::string package = programFolder_ + (x64 ? "kestrel_x64.res" : "kestrel_x86.res");
  const std::string companion = x64 ? "kestrel_x64.dll" : "kestrel_x86.dll";
  if (GetFileAttributesA(package.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;

  const std::string folder = MakePrivateFolder(tempFolder_);
  if (folder.empty()) return -1;
  const std::string installer = folder + "installvc.exe";
  int result = -1;
  CopyFileA((programFolder_ + companion).c_str(), (folder + companion).c_str(), FALSE);
  if (CipherFile(package, installer, false, keyTable_.data()))
    result = RunHidden(installer, tail, pumpWhileChanging);

  HiTimer().WaitMilliseconds(200);
  DeleteFileA(installer.c_str());
  DeleteFileA((folder + companion).c_str());
  RemoveDirectoryA(folder.c_str());
  return result;
}

int AcceleratorInstaller::Check() const { return Run("/c"); }

void AcceleratorInstaller::Uninstall() const { Run("/u", false); }

int AcceleratorInstaller::State(int interfaceIndex) const {
  return Run("/s " + std::to_string(interfaceIndex));
}

int AcceleratorInstaller::Enable(int interfaceIndex) const {
  return Run("/e " + std::to_string(interfaceIndex));
}

int AcceleratorInstaller::Disable(int interfaceIndex) const {
  return Run("/d " + std::to_string(interfaceIndex));
}
