// The firmware update of the chosen drive: its firmware name read, the query to the firmware
// web service, the choice of tool, the download, and the package's end (unpacked, checked and
// started only for the drive that was queried, found again as it was).
#pragma once

#include <cstdint>
#include <string>

#include "app/maintenance/ActionWindow.h"
#include "app/maintenance/WebCopyDialog.h"
#include "maintenance/DriveTarget.h"
#include "maintenance/update/UpdateInfo.h"

class FirmwareUpdate {
 public:
  // `programFolder` (with a trailing backslash) holds the download folder.
  FirmwareUpdate(ActionWindow& window, const std::string& programFolder)
      : programFolder(programFolder), window_(window) {}
  FirmwareUpdate(const FirmwareUpdate&) = delete;
  FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

  // The update button: checks the chosen drive, unless another action runs or the list is
  // being rebuilt.
  void Click();
  // The tray's entry: the same check, refused (and logged) while any long operation runs.
  void TrayClick();
  // The firmware name of the chosen drive as read from it, and `target` set to that drive;
  // empty (and no target) when none was read.
  std::string QueryName();

  std::string programFolder;  // holds the download folder
  DriveTarget target;         // the drive whose firmware name was queried
  TWebCopy download;

 private:
  // The query, the reply's tool offered and the download started.
  void Check();
  // The download's end (FirmwareUpdateTool.cpp): the size test, the DOS package shown, the
  // Windows package's tool started.
  void DownloadDone();
  void StartWindowsTool(const std::string& archive);
  void Log(const std::string& line, uint32_t colour);

  ActionWindow& window_;
  bool dosTool_ = false;  // the DOS tool was chosen, not the Windows tool
  _PROGRAM_UPDATE_INFO_ updateInfo_;
};
