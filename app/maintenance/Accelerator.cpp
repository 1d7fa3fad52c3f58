// The RAM-cache accelerator: its installer, deciphered from the package next to the program
// and run once per question, and the tab that switches it per drive.
#include <windows.h>

#include <random>

#include "app/MainForm.h"
#include "app/NComboBox.h"
#include "disklib/discovery/Texts.h"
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
// window's messages flow when `window` is set. One still running then is ended and waited
// for, so that its files can go, and gives no answer (-1). The path is quoted: a temporary
// folder with a blank would otherwise split it, and Windows would try to start the first
// part.
int RunHidden(const std::string& installer, const std::string& tail, bool window) {
  std::string line = "\"" + installer + "\" " + tail;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!os::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
    return -1;
  const bool change = ChangesState(tail);
  int exitCode = -1;
  if (WaitForInstaller(process.hProcess, change ? kChangeWaitMs : kQueryWaitMs, change && window)) {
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

int TfrmMainForm::RunAcceleratorInstaller(const std::string& tail) {
  const bool x64 = OS::IsNative64();
  const std::string package = programFolder + (x64 ? "kestrel_x64.res" : "kestrel_x86.res");
  const std::string companion = x64 ? "kestrel_x64.dll" : "kestrel_x86.dll";
  if (GetFileAttributesA(package.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;

  const std::string folder = MakePrivateFolder(tempFolder);
  if (folder.empty()) return -1;
  const std::string installer = folder + "installvc.exe";
  int result = -1;
  CopyFileA((programFolder + companion).c_str(), (folder + companion).c_str(), FALSE);
  if (CipherFile(package, installer, false, keyTable)) result = RunHidden(installer, tail, formCreated);

  HiTimer().WaitMilliseconds(200);
  DeleteFileA(installer.c_str());
  DeleteFileA((folder + companion).c_str());
  RemoveDirectoryA(folder.c_str());
  return result;
}

int TfrmMainForm::CheckAcceleratorSystem() { return RunAcceleratorInstaller("/c"); }

void TfrmMainForm::UninstallAccelerator() { RunAcceleratorInstaller("/u"); }

int TfrmMainForm::AcceleratorState(int interfaceIndex) {
  return RunAcceleratorInstaller("/s " + std::to_string(interfaceIndex));
}

int TfrmMainForm::EnableAccelerator(int interfaceIndex) {
  return RunAcceleratorInstaller("/e " + std::to_string(interfaceIndex));
}

int TfrmMainForm::DisableAccelerator(int interfaceIndex) {
  return RunAcceleratorInstaller("/d " + std::to_string(interfaceIndex));
}

void TfrmMainForm::RefreshAcceleratorTab() {
  if (currentTab != 5) return;
  if (!offerAccelerator) {
    ShowMessageBox(Text(62), 62, "", "", kInformation);
    return;
  }
  if (!acceleratorReady) {
    std::string requirements = Text(65);
    text::ReplaceAll(requirements, "Windows 7", "Windows 7 Service Pack 1");
    ShowMessageBox(requirements, 65, "", "", kInformation);
    return;
  }
  ShowMessageBox(languageBase == 31000
                     ? "Velocache\xE7\x9A\x84\xE5\x8A\xA0\xE9\x80\x9F\xE6\x95\x88\xE6\x9E\x9C"
                       "\xE6\x9C\x83\xE4\xBE\x9D\xE7\x85\xA7\xE7\xB3\xBB\xE7\xB5\xB1\xE7\x95"
                       "\xB6\xE4\xB8\x8B\xE7\x9A\x84\xE8\xB3\x87\xE6\xBA\x90\xE7\x8B\x80\xE6"
                       "\x85\x8B\xE8\x80\x8C\xE6\x9C\x89\xE6\x89\x80\xE4\xB8\x8D\xE5\x90\x8C"
                       "\xE3\x80\x82"
                     : "Velocache acceleration effect depends on available system resources. "
                       "Results may vary due to occupancy of DRAM and overall system "
                       "configuration.",
                 0, "", "", kInformation);
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  // The installer's answer may take seconds: asked on the machine lane, the window waits for it
  // with its messages flowing.
  const int index = selected->InterfaceIndex;
  const DriveTarget asked = TargetOf(*selected);
  const int state = lanes->Await<int>(DriveLanes::kMachine,
                                      [this, index](DriveContext&) { return AcceleratorState(index); });
  if (state == -1 || !IsShownDrive(asked)) return;  // another drive was chosen meanwhile
  lbVelocacheW->Caption = Text(state >= 1 ? 63 : 64);
  lbVelocache->Tag = state > 0 ? 1 : 0;
  lbVelocacheW->Left = imgT5->Left + (imgT5->Width - lbVelocacheW->Width) / 2;
}

void TfrmMainForm::lbVelocacheClick(TObject*) {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected || !ActionMayStart()) return;
  const int index = cboDrives->ItemIndex();  // the list's item, for its accelerator mark
  busyOperation = kAcceleratorSwitch;
  SetActionsBusy(true);
  // The switch may take minutes while the window's messages flow: it is withdrawn as well.
  lbVelocache->Visible = false;
  // The installer names a disk by its position among the disks, which shifts when a disk
  // before it goes: the position is taken from the drive as it is found right now.
  DriveTarget target = TargetOf(*selected);
  _HARD_DRIVE found;
  if (!ReconfirmTarget(target, found)) {
    SetActionsBusy(false);
    return;
  }
  const int n = found.InterfaceIndex;
  const bool switchOff = lbVelocache->Tag == 1;
  const int wanted = switchOff ? 0 : 1;
  const int answer = switchOff ? DisableAccelerator(n) : EnableAccelerator(n);
  if (Application->Terminated()) return;  // the window was closed meanwhile: nobody to ask
  const bool switched = answer == 1 && AcceleratorState(n) == wanted;
  bool restart = false;
  if (switched) {
    if (static_cast<size_t>(index) < acceleratorFlags.size()) acceleratorFlags[index] = wanted;
    if (comboPainter) {
      comboPainter->SetFlags(acceleratorFlags);
      comboPainter->PaintBox(0, 0);
    }
    const int question = switchOff ? 68 : 66;
    restart = ShowMessageBox(Text(question), question, "No", "Yes", kQuestion);
  } else {
    const int failed = switchOff ? 69 : 67;
    ShowMessageBox(Text(failed), failed, "", "", kInformation);
  }
  RefreshAcceleratorTab();
  SetActionsBusy(false);
  if (restart) {
    OS().RestartWindows();
    Application->Terminate();
  }
}
