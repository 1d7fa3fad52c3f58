// The TRIM indicator and switch: the system's delete-notification setting from the
// registry and from fsutil, the drive's own report, and fsutil switching it.
#include <string>

#include "app/MainForm.h"
#include "app/Trim.h"
#include "platform/os.h"
#include "ui/Application.h"

using namespace ui;

namespace {

const char kFileSystemKey[] = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
const char kDeleteNotificationValue[] = "DisableDeleteNotification";

// fsutil of the system folder: a bare "fsutil" would be looked for in the program's folder
// and the current folder first, and run there with the program's administrator rights.
std::string FsutilPath() {
  char folder[MAX_PATH] = {};
  const UINT length = os::GetSystemDirectoryA(folder, sizeof(folder));
  if (length == 0 || length >= sizeof(folder)) return "";
  return std::string(folder) + "\\fsutil.exe";
}

// Starts fsutil hidden with `arguments`; standard output and error go to `output` when it
// is given. False when it could not be started.
bool StartFsutil(const std::string& arguments, HANDLE output, PROCESS_INFORMATION& process) {
  const std::string path = FsutilPath();
  if (path.empty()) return false;
  std::string commandLine = "\"" + path + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  if (output) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  process = {};
  return os::CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, output != nullptr,
                            NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process) != FALSE;
}

}  // namespace

bool TrimShowsOn(int registryValue, int driveReport, const std::string& queryText) {
  std::string upper = queryText;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return registryValue == 0 &&
         (driveReport == 1 || upper.find("DISABLEDELETENOTIFY = 0") != std::string::npos);
}

int ReadDisableDeleteNotification() {
  HKEY key = nullptr;
  if (os::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFileSystemKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return -1;
  DWORD value = 0, type = 0, size = sizeof(value);
  const LSTATUS status = os::RegQueryValueExA(key, kDeleteNotificationValue, nullptr, &type,
                                              reinterpret_cast<BYTE*>(&value), &size);
  os::RegCloseKey(key);
  // Fresh installs of Windows 10 and 11 have the key without the value: Windows then sends
  // delete notifications, as with 0.
  if (status == ERROR_FILE_NOT_FOUND) return 0;
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return -1;
  return static_cast<int>(value);
}

bool RunFsutilQuery(std::string& text) {
  SECURITY_ATTRIBUTES security = {};
  security.nLength = sizeof(security);
  security.bInheritHandle = TRUE;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!os::CreatePipe(&readEnd, &writeEnd, &security, 0)) {
    text = "CreatePipe failed. Error: " + std::to_string(GetLastError());
    return false;
  }
  PROCESS_INFORMATION process;
  if (!StartFsutil("behavior query disabledeletenotify", writeEnd, process)) {
    os::CloseHandle(writeEnd);
    os::CloseHandle(readEnd);
    text = "Bad command or filename";
    return false;
  }
  os::CloseHandle(writeEnd);
  text.clear();
  char buffer[256];
  DWORD read = 0;
  while (os::ReadFile(readEnd, buffer, sizeof(buffer) - 1, &read, nullptr) && read > 0)
    text.append(buffer, read);
  os::CloseHandle(process.hProcess);
  os::CloseHandle(process.hThread);
  os::CloseHandle(readEnd);
  return true;
}

void TfrmMainForm::ShowTrimSwitch(bool on, bool clickable) {
  trimOn = on;
  trimSwitchable = clickable;
  lbTrim->Cursor = clickable ? crHandPoint : crDefault;
  imgTrimOn->Visible = on;
  lbTrim->AccessibleChecked = on;
  imgTrimOff->Visible = !on;
  imgTrimOnL->Visible = false;
  imgTrimOffL->Visible = false;
}

void TfrmMainForm::RefreshTrimState() {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected || !IsSupported(*selected) || trimRegistryValue == -1) {
    ShowTrimSwitch(false, false);
    return;
  }
  const DriveTarget target = TargetOf(*selected);
  const std::string path = selected->DevicePath;
  const bool windows10 = osKind >= 10;
  lanes->Post(path, [this, target, path, windows10](DriveContext& context) {
    int registryValue = -1;
    std::string queryText;
    if (windows10) {
      RunFsutilQuery(queryText);
      registryValue = ReadDisableDeleteNotification();
    }
    const int driveReport = context.device.QueryTrimEnabled(path);
    return DriveLanes::Done([this, target, registryValue, queryText, driveReport] {
      trimRegistryValue = registryValue;
      trimQueryText = queryText;
      if (!IsShownDrive(target)) return;
      // The switch acts only where the setting could be read: otherwise fsutil has nothing
      // to change that the next refresh would show.
      ShowTrimSwitch(TrimShowsOn(registryValue, driveReport, queryText), registryValue != -1);
    });
  });
}

void TfrmMainForm::lbTrimClick(TObject*) {
  if (!trimSwitchable) return;
  ShowMessageBox(Text(28), 28, "", "", kInformation);
  PROCESS_INFORMATION process;
  if (StartFsutil(trimOn ? "behavior set disabledeletenotify 1" : "behavior set disabledeletenotify 0",
                  nullptr, process)) {
    // The indicator shows the new state only once fsutil has changed it.
    constexpr int kWaitSteps = 100, kStepMilliseconds = 50;
    for (int i = 0; i < kWaitSteps; ++i) {
      if (os::WaitForSingleObject(process.hProcess, kStepMilliseconds) != WAIT_TIMEOUT) break;
      Application->ProcessMessages();
    }
    os::CloseHandle(process.hProcess);
    os::CloseHandle(process.hThread);
  }
  RefreshTrimState();
}

void TfrmMainForm::lbTrimMouseEnter(TObject*) {
  imgTrimOnL->Visible = trimSwitchable && trimOn;
  imgTrimOffL->Visible = trimSwitchable && !trimOn;
}

void TfrmMainForm::lbTrimMouseLeave(TObject*) {
  imgTrimOnL->Visible = false;
  imgTrimOffL->Visible = false;
}
