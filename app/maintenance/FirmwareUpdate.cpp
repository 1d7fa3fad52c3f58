// Firmware update: the query to the firmware web service, the choice of tool and the
// download. The package's end (unpacking, the tool's check and start) is in
// FirmwareUpdateTool.cpp.
#include "app/maintenance/FirmwareUpdate.h"

#include "disklib/discovery/DriveRoute.h"
#include "maintenance/FirmwareService.h"
#include "maintenance/UpdateFolder.h"
#include "maintenance/WebPost.h"
#include "maintenance/update/DownloadFiles.h"
#include "maintenance/update/PlainVersion.h"
#include "maintenance/update/QueryPath.h"
#include "maintenance/update/ReplyField.h"
#include "maintenance/update/ToolChoice.h"
#include "ui/Application.h"

using ui::Application;

// Marks the firmware update as the busy operation and the actions as busy before Check runs. Each
// early return in Check clears the actions' busy state itself; a started download leaves that to
// DownloadDone.
void FirmwareUpdate::Click() {
  if (!window_.ActionMayStart()) return;  // the list is being rebuilt, or another action runs
  window_.SetBusyOperation(kFirmwareUpdate);
  window_.SetActionsBusy(true);
  Check();
}

// Refusing here logs the reason, unlike Click, which returns silently.
void FirmwareUpdate::TrayClick() {
  // The check would offer the actions again in the middle of another operation.
  if (!window_.ActionMayStart()) {
    Log("Firmware update: refused while another operation runs", LogColour::Yellow);
    return;
  }
  Click();
}

void FirmwareUpdate::Log(const std::string& line, uint32_t colour) {
  window_.WindowLog().push_back({line, colour});
}

std::string FirmwareUpdate::QueryName() {
  // The target is cleared before anything can fail, so each empty return below leaves no target
  // behind.
  target = DriveTarget();  // no tool starts without a drive that was queried
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected) return "";
  // The record is captured by value in the lambda. The work on the drive's lane therefore uses
  // this copy, not the window's list entry.
  const _HARD_DRIVE drive = *selected;
  if (!window_.IsSupported(drive)) return "";
  const auto [read, name] = window_.Lanes().Await<std::pair<bool, std::string>>(
      drive.DevicePath, [drive](DriveContext& context) {
        _HARD_DRIVE record = drive;
        _COMMAND_ROUTE route = RouteForDrive(record);
        std::string text;
        // Only a return value of 1 counts as read; any other value makes QueryName return an empty
        // name.
        const bool ok =
            context.device.ReadVendorFirmware(record.DevicePath, context.log, route, text) == 1;
        return std::make_pair(ok, text);
      });
  if (!read) return "";
  // The target is set only after a successful read, and from the same record that was queried.
  target = TargetOf(drive);
  return name;
}

void FirmwareUpdate::Check() {
  updateInfo_ = _PROGRAM_UPDATE_INFO_();
  dosTool_ = false;
  const FirmwareServiceAddress service = FirmwareService();
  const std::string path = FirmwareQueryPath(QueryName());
  std::string reply;
  // The callback pumps window messages while WebPost waits, and returns false once the application
  // is terminating. Termination is checked both before and after the post.
  const bool answered =
      !Application->Terminated() && WebPost(service.host, service.port, path, reply, [] {
        Application->ProcessMessages();
        return !Application->Terminated();
      });
  if (Application->Terminated()) {  // the window was closed during the query
    Log("Firmware update: the query ended with the window", LogColour::Yellow);
    window_.SetActionsBusy(false);
    return;
  }
  if (!answered) {
    Log("Firmware update: no answer from " + service.host + path, LogColour::Red);
    window_.ShowMessageBox(window_.Text(45), 45, "", "", kInformation);
    window_.SetActionsBusy(false);
    return;
  }
  updateInfo_ = ParseUpdateReply(reply);
  const UpdateToolOffer offer = ChooseUpdateTool(updateInfo_);
  // An unusable version and an offer without any tool both end with text 44.
  const bool plainVersion = IsPlainVersion(updateInfo_.Version);
  if (!plainVersion)  // it would name a file outside the download folder
    Log("Firmware update: version refused: " + updateInfo_.Version, LogColour::Red);
  if (!offer.anyTool || !plainVersion) {
    window_.ShowMessageBox(window_.Text(44), 44, "", "", kInformation);
    window_.SetActionsBusy(false);
    return;
  }
  bool proceed = true;
  std::string url = offer.url;
  // When both tools are offered, the answer becomes dosTool_ and the URL is chosen again for that
  // tool. Otherwise the offer fixes the tool, and the answer only decides whether to go on.
  if (offer.askBoth) {
    dosTool_ =
        window_.ShowMessageBox(window_.Text(43), 43, "Windows Tool", "DOS Tool", kQuestion);
    url = ToolUrl(updateInfo_, dosTool_);
  } else {
    dosTool_ = offer.dosTool;
    proceed = window_.ShowMessageBox(window_.Text(43), 43, "CANCEL",
                                     dosTool_ ? "DOS Tool" : "Windows Tool", kQuestion);
  }
  if (Application->Terminated()) {  // closed while the question was open
    Log("Firmware update: not downloaded, the window was closed", LogColour::Yellow);
    window_.SetActionsBusy(false);
    return;
  }
  const std::string folder = DownloadFolder(programFolder);
  std::string finding;
  // The folder is made only when going on. A nonempty finding from a failed attempt stops the
  // update after it has been logged.
  if (proceed && !MakeNewUpdateFolder(folder, finding))
    Log("Firmware update: " + folder + ": " + finding, LogColour::Red);
  if (!proceed || !finding.empty()) {
    window_.SetActionsBusy(false);
    return;
  }
  download.Items = {{folder, DownloadFileName(updateInfo_.Version, dosTool_), url}};
  // Cancelling sets Tag to 1, which DownloadDone reads to show text 51 instead of using the file.
  // Tag is reset to 0 so an earlier cancel does not carry over.
  download.OnCopyCancel = [this](ui::TObject*) { download.Tag = 1; };
  download.OnCopyDone = [this](ui::TObject*) { DownloadDone(); };
  download.Tag = 0;
  Log("Firmware update: downloading " + url, LogColour::White);
  // The end of the copy arrives through OnCopyDone. That handler, DownloadDone, clears the
  // actions' busy state.
  download.Execute(window_.Owner());
}
