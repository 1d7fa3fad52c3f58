// The end of a firmware download: the size test, the DOS package shown, the Windows
// package unpacked into the download folder (made anew for this update) and its tool
// started only when the maker signed every program file of the package.
#include "app/maintenance/FirmwareUpdate.h"

#include "maintenance/ToolSignature.h"
#include "maintenance/UpdateFolder.h"
#include "maintenance/update/DownloadFiles.h"
#include "maintenance/update/ProgramFile.h"
#include "maintenance/update/ZipExtract.h"
#include "platform/os.h"
#include "ui/Application.h"

using ui::Application;

namespace {

void ShellOpen(const std::string& path) {
  os::ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void FirmwareUpdate::DownloadDone() {
  const std::string folder = DownloadFolder(programFolder);
  if (Application->Terminated()) {
    // The window was closed during the download: the copy stopped, and nothing is shown
    // or started for a window that has gone.
    Log("Firmware update: the download ended with the window", LogColour::Yellow);
  } else if (download.Tag == 1) {
    window_.ShowMessageBox(window_.Text(51), 51, "", "", kInformation);
  } else if (!download.Items.empty()) {
    const TWebCopyItem& item = download.Items.front();
    const std::string archive = item.TargetDir + "\\" + item.TargetFile;
    const uint32_t size = DownloadedFileSize(archive);
    if (!IsLargeEnoughDownload(size)) {
      Log("Firmware update: download failed or too small (" + std::to_string(size) + " bytes)",
          LogColour::Red);
      ShellOpen(folder);
    } else if (dosTool_) {
      ShellOpen(archive);  // the boot package is for the user to write out, never run here
    } else {
      StartWindowsTool(archive);
    }
  }
  window_.SetActionsBusy(false);
}

void FirmwareUpdate::StartWindowsTool(const std::string& archive) {
  const std::string folder = DownloadFolder(programFolder);
  const ExtractResult unpacked = ExtractArchive(archive, folder);
  if (unpacked != ExtractResult::kDone) {
    Log("Firmware update: " + archive + " not unpacked: " + ExtractResultName(unpacked),
                LogColour::Red);
    window_.ShowMessageBox(window_.Text(76), 76, "", "", kInformation);
    ShellOpen(folder);
    return;
  }
  const std::string tool = ToolPathOf(archive);
  if (tool.empty() || GetFileAttributesA(tool.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShellOpen(archive);
    return;
  }
  // The tool loads what lies beside it as its own code: every program file of the package
  // must be the maker's, not the tool alone.
  bool trusted = true;
  for (const std::string& file : FilesInFolder(folder)) {
    if (file == archive || !IsProgramFileOnDisk(file)) continue;
    std::string finding;
    const bool signedByMaker = IsMakerSigned(file, finding);
    Log("Firmware update: " + file + ": " + finding,
                signedByMaker ? LogColour::White : LogColour::Red);
    trusted = trusted && signedByMaker;
  }
  if (!trusted) {
    EmptyFolderExcept(folder, archive);  // nothing of a refused package stays to be run
    window_.ShowMessageBox(window_.Text(75), 75, "", "", kInformation);
    ShellOpen(folder);
    return;
  }
  // The download may have taken minutes: the tool starts only while the drive that was
  // queried is still there as it was.
  _HARD_DRIVE found;
  if (!window_.ReconfirmTarget(target, found)) {  // a target without a serial is never found
    Log("Firmware update: the tool was not started, the drive is not as queried",
                LogColour::Red);
    return;
  }
  ShellOpen(tool);
}
