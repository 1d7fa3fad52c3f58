// The status tiles of the selected drive: capacity, free and used space, link speed,
// remaining life and temperature, shown from the record the disk library reads.
#include <algorithm>
#include <string>

#include "app/Rendering.h"
#include "app/DriveStatus.h"
#include "app/MainForm.h"
#include "history/StatusSample.h"
#include "ui/Application.h"

using namespace ui;

bool HasStatusFamily(const std::string& model) {
  return AnswersForModel(model).readsStatus;
}

bool HasLinkFallbackFamily(const std::string& model) {
  return AnswersForModel(model).linkFallback;
}

bool HasAttributeHealthFamily(const std::string& model) {
  return AnswersForModel(model).attributeHealth;
}

void TfrmMainForm::ShowVolumeSpace(const DriveStatus& status) {
  const double capacity = status.capacityGB;
  if (status.freeBytesRead) {
    const double freeKib = static_cast<double>(status.freeBytes) / 1024;
    ShowFreeSpace(freeKib);
    ShowUsedSpace(capacity * 1048576 - freeKib);
    usedTarget = capacity > 0 ? (capacity - freeKib / 1048576) * 100 / capacity : 0;
  } else {
    ShowFreeSpace(-1);
    ShowUsedSpace(-1);
    usedTarget = 0;
  }
  usedStep = usedTarget > usedShown ? 1 : -1;
  imgUsed->Picture.SetSize(0, 0);
  imgUsed->PictureChanged();
  tmrUsed.Enabled = true;
}

void TfrmMainForm::ShowNoLife() {
  tmrARS.Enabled = false;  // an animation of the last drive would draw the needle again
  healthShown = 100;
  imgHealth1->Visible = false;
  DrawHealthNeedle(-1);
}

void TfrmMainForm::ShowLife(const DriveStatus& status) {
  if (status.lifeSource == LifeSource::None) {
    ShowNoLife();
    return;
  }
  imgHealth1->Visible = true;
  healthTarget = 100 - status.remainingLife;
  healthStep = healthTarget > healthShown ? 1 : -1;
  tmrARS.Enabled = true;
  // The needle shows at once where it stands and moves from there (a newly chosen drive's
  // gauge was empty until its reading came).
  DrawHealthNeedle(std::max(0, static_cast<int>(healthShown)));
  if (status.lifeSource == LifeSource::GaugeAtEnd) {
    // The grey gauge with the needle at its end: the animation draws it there again.
    healthShown = 100;
    imgHealth1->Visible = false;
    DrawHealthNeedle(-1);
  }
}

void TfrmMainForm::ShowDriveStatus(const DriveStatus& status) {
  hotCelsius = status.hotThresholdRead ? status.hotCelsius : kHotCelsius;
  smartAttributes = status.attributes;
  if (status.path == StatusPath::None) {
    ShowFreeSpace(-1);
    ShowUsedSpace(-1);
    usedTarget = 0;
    usedStep = -1;
    ShowCapacity(0);
    imgUsed->Picture.SetSize(0, 0);
    imgUsed->PictureChanged();
    tmrUsed.Enabled = false;
    ShowLinkSpeed(-1);
    ShowNoLife();
    imgTemp1->Visible = false;
    imgTemp2->Visible = false;
    ShowTemperature(kNoTemperature);
    return;
  }
  ShowCapacity(status.capacityRead ? status.capacityGB : -1);
  ShowVolumeSpace(status);
  // An NVMe drive's PCIe link is shown by its own label.
  if (status.path == StatusPath::Ata) linkSpeed = status.linkSpeedGbps;
  ShowLinkSpeed(status.linkSpeedRead ? status.linkSpeedGbps : -1);
  ShowTemperature(status.temperatureRead ? status.celsius : kNoTemperature);
  ShowLife(status);
  if (status.warnWorn) ShowMessageBox(Text(12), 12, "", "", kInformation);
}

void TfrmMainForm::ShowStatusPending() {
  ShowCapacity(-1);
  ShowFreeSpace(-1);
  ShowUsedSpace(-1);
  usedTarget = 0;
  usedShown = 0;
  tmrUsed.Enabled = false;
  imgUsed->Picture.SetSize(0, 0);
  imgUsed->PictureChanged();
  ShowLinkSpeed(-1);
  ShowNoLife();
  ShowTemperature(kNoTemperature);
}

void TfrmMainForm::RefreshDriveStatus() {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  const _HARD_DRIVE drive = *selected;
  const bool pcie = isPcie;
  lanes->Post(drive.DevicePath, [this, drive, pcie](DriveContext& context) {
    auto status = std::make_shared<const DriveStatus>(
        ReadDriveStatus(context.device, context.log, drive, pcie));
    // The history's sample of what was read, made here on the drive's lane.
    auto reading = std::make_shared<const AlertReading>(
        ReadingOfStatus(drive, *status, UtcNow(), kHotCelsius));
    return DriveLanes::Done([this, drive, status, reading] {
      if (status->path != StatusPath::None) history.Record(*reading);
      // Read for a drive that is no longer the one shown (another chosen, or it was pulled):
      // its figures would land on the wrong tiles.
      if (!IsShownDrive(TargetOf(drive))) return;
      if (status->path == StatusPath::Ata) {
        _HARD_DRIVE fresh = drive;
        fresh.Identify = status->identify;
        UpdateListedRecord(fresh);
      }
      ShowDriveStatus(*status);
      RefreshTray();
    });
  });
}

void TfrmMainForm::tmrLifeTimer(TObject*) { RefreshDriveStatus(); }
