// Firmware update: the query to the firmware web service, the choice of tool and the
// download. The package's end (unpacking, the tool's check and start) is in
// FirmwareUpdateTool.cpp.
#include "app/MainForm.h"
#include "disklib/device/CommandRoute.h"
#include "maintenance/FirmwareService.h"
#include "maintenance/UpdateFolder.h"
#include "maintenance/WebPost.h"
#include "maintenance/update/DownloadFiles.h"
#include "maintenance/update/PlainVersion.h"
#include "maintenance/update/QueryPath.h"
#include "maintenance/update/ReplyField.h"
#include "maintenance/update/ToolChoice.h"
#include "ui/Application.h"

using namespace ui;

void TfrmMainForm::lbUpdateClick(TObject*) {
  if (!ActionMayStart()) return;  // the list is being rebuilt, or another action runs
  busyOperation = kFirmwareUpdate;
  SetActionsBusy(true);
  CheckFirmwareUpdate();
}

// The tray entry checks the selected drive once, as the tab does, and is refused while any
// long operation runs (the check would offer the actions again in the middle of it).
void TfrmMainForm::FWUpdate1Click(TObject*) {
  if (supportedCount == 0) {
    ShowMessageBox(Text(32), 32, "", "", kInformation);
    return;
  }
  if (!ActionMayStart()) {
    LogFirmware("Firmware update: refused while another operation runs", LogColour::Yellow);
    return;
  }
  lbUpdateClick(FWUpdate1);
}

void TfrmMainForm::LogFirmware(const std::string& line, uint32_t colour) {
  commandLog.push_back({line, colour});
}

std::string TfrmMainForm::FirmwareQueryName() {
  firmwareTarget = DriveTarget();  // no tool starts without a drive that was queried
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return "";
  const _HARD_DRIVE drive = *selected;
  if (!IsSupported(drive)) return "";
  const auto [read, name] = lanes->Await<std::pair<bool, std::string>>(
      drive.DevicePath, [drive](DriveContext& context) {
        _COMMAND_ROUTE route;
        SetBusFlags(route, drive.BusName);
        route.OsVersion = drive.OsVersion;
        SCSI_ADDRESS address = drive.ScsiAddress;
        route.ScsiAddress = &address;
        route.IsMaster = drive.IsMaster;
        route.CommandBlockBase = static_cast<int32_t>(drive.CommandBlockBase);
        route.ControlBlockBase = static_cast<int32_t>(drive.ControlBlockBase);
        uint8_t outRegisters[8] = {}, outPrevious[8] = {};
        route.OutRegisters = outRegisters;
        route.OutPreviousRegisters = outPrevious;
        route.TimeoutSeconds = 60;
        std::string text;
        const bool ok = context.device.ReadVendorFirmware(drive.DevicePath, context.log, route, text) == 1;
        return std::make_pair(ok, text);
      });
  if (!read) return "";
  firmwareTarget = TargetOf(drive);
  return name;
}

void TfrmMainForm::CheckFirmwareUpdate() {
  updateInfo = _PROGRAM_UPDATE_INFO_();
  firmwareDosTool = false;
  const FirmwareServiceAddress service = FirmwareService();
  const std::string path = FirmwareQueryPath(FirmwareQueryName());
  std::string reply;
  const bool answered =
      !Application->Terminated() && WebPost(service.host, service.port, path, reply, [] {
        Application->ProcessMessages();
        return !Application->Terminated();
      });
  if (Application->Terminated()) {  // the window was closed during the query
    LogFirmware("Firmware update: the query ended with the window", LogColour::Yellow);
    SetActionsBusy(false);
    return;
  }
  if (!answered) {
    LogFirmware("Firmware update: no answer from " + service.host + path, LogColour::Red);
    ShowMessageBox(Text(45), 45, "", "", kInformation);
    SetActionsBusy(false);
    return;
  }
  updateInfo = ParseUpdateReply(reply);
  const UpdateToolOffer offer = ChooseUpdateTool(updateInfo);
  const bool plainVersion = IsPlainVersion(updateInfo.Version);
  if (!plainVersion)  // it would name a file outside the download folder
    LogFirmware("Firmware update: version refused: " + updateInfo.Version, LogColour::Red);
  if (!offer.anyTool || !plainVersion) {
    ShowMessageBox(Text(44), 44, "", "", kInformation);
    SetActionsBusy(false);
    return;
  }
  bool proceed = true;
  std::string url = offer.url;
  if (offer.askBoth) {
    firmwareDosTool = ShowMessageBox(Text(43), 43, "Windows Tool", "DOS Tool", kQuestion);
    url = ToolUrl(updateInfo, firmwareDosTool);
  } else {
    firmwareDosTool = offer.dosTool;
    proceed = ShowMessageBox(Text(43), 43, "CANCEL", firmwareDosTool ? "DOS Tool" : "Windows Tool",
                             kQuestion);
  }
  if (Application->Terminated()) {  // closed while the question was open
    LogFirmware("Firmware update: not downloaded, the window was closed", LogColour::Yellow);
    SetActionsBusy(false);
    return;
  }
  const std::string folder = DownloadFolder(programFolder);
  std::string finding;
  if (proceed && !MakeNewUpdateFolder(folder, finding))
    LogFirmware("Firmware update: " + folder + ": " + finding, LogColour::Red);
  if (!proceed || !finding.empty()) {
    SetActionsBusy(false);
    return;
  }
  WebCopy1.Items = {{folder, DownloadFileName(updateInfo.Version, firmwareDosTool), url}};
  WebCopy1.OnCopyCancel = [this](TObject* sender) { WebCopy1CopyCancel(sender); };
  WebCopy1.OnCopyDone = [this](TObject* sender) { WebCopy1CopyDone(sender); };
  WebCopy1.Tag = 0;
  LogFirmware("Firmware update: downloading " + url, LogColour::White);
  WebCopy1.Execute(Handle());
}
