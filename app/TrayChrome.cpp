// The window's own close and minimise buttons, the tray icon (its hint, badge and menu) and
// the autorun value, the alerts switch.
#include <algorithm>

#include "app/MainForm.h"
#include "app/AlertSetting.h"
#include "app/Autorun.h"
#include "app/Rendering.h"
#include "platform/os.h"
#include "ui/Application.h"

using namespace ui;

void TfrmMainForm::lbCloseClick(TObject*) { Close(); }
void TfrmMainForm::CloseKestrel1Click(TObject*) { Close(); }

void TfrmMainForm::lbMiniClick(TObject*) {
  // The application's minimise hands the window to the tray icon (FormCreate set it up).
  Application->Minimize();
}

void TfrmMainForm::Button1Click(TObject*) { RzTrayIcon1.RestoreApp(); }

void TfrmMainForm::lbCloseMouseEnter(TObject*) { imgClose->Visible = true; }
void TfrmMainForm::lbCloseMouseLeave(TObject*) { imgClose->Visible = false; }
void TfrmMainForm::lbMiniMouseEnter(TObject*) { imgMini->Visible = true; }
void TfrmMainForm::lbMiniMouseLeave(TObject*) { imgMini->Visible = false; }

void TfrmMainForm::pmCancelClick(TObject*) {
  if (pmCancel->ImageIndex != 1) {
    if (EnableAutorun(programPath)) pmCancel->ImageIndex = 1;
  } else {
    if (DisableAutorun()) pmCancel->ImageIndex = -1;
  }
}

void TfrmMainForm::pmAlertsClick(TObject*) {
  const bool on = !history.AlertsOn();
  if (!alertsetting::Write(on)) return;  // the switch shows what the settings keep
  history.SetAlertsOn(on);
  pmAlerts->ImageIndex = on ? 1 : -1;
}

void TfrmMainForm::tmrHistoryTimer(TObject*) {
  // A running action's drive gets no command between its steps; the next hour samples.
  if (busyOperation != kIdle) return;
  history.SampleDrives(Drives());
}

void TfrmMainForm::SampleAtStart() {
  if (!startSamplePending || !formCreated || !driveList->complete) return;
  startSamplePending = false;
  std::vector<_HARD_DRIVE> others;
  const _HARD_DRIVE* shown = SelectedDrive();
  for (const _HARD_DRIVE& drive : Drives())
    if (!shown || drive.DevicePath != shown->DevicePath) others.push_back(drive);
  history.SampleDrives(others);
}

std::string TfrmMainForm::ReadAutorun() { return autorun::Read(); }
bool TfrmMainForm::EnableAutorun(const std::string& path) { return autorun::Enable(path); }
bool TfrmMainForm::DisableAutorun() { return autorun::Disable(); }

int TfrmMainForm::RemainingLife() const {
  // The coloured scale shows only with a known life; the needle points at 100 - life.
  if (!imgHealth1->Visible) return -1;
  return std::clamp(100 - static_cast<int>(healthTarget), 0, 100);
}

void TfrmMainForm::RefreshTray() {
  std::string hint = "Kestrel";
  if (const _HARD_DRIVE* currentDrive = SelectedDrive()) {
    std::string model = currentDrive->Identify.model;
    model.erase(model.find_last_not_of(' ') + 1);
    hint += "\n" + model;
    const int life = RemainingLife();
    std::string values;
    if (life >= 0) values = "Health " + LifeText(life);
    if (driveTemperature != kNoTemperature)
      values += (values.empty() ? "" : ", ") + std::string("Temperature ") +
                TemperatureText(driveTemperature);
    if (!values.empty()) hint += "\n" + values;
    if (IsSupported(*currentDrive)) {
      driveTrouble[currentDrive->DevicePath] =
          (life >= 0 && life < kWornLifePercent) || driveTemperature >= hotCelsius;
    }
  }
  RzTrayIcon1.Hint = hint;

  // Only drives still in the list count: a pulled drive takes its trouble with it.
  bool trouble = false;
  for (const _HARD_DRIVE& drive : Drives()) {
    const auto known = driveTrouble.find(drive.DevicePath);
    trouble = trouble || (known != driveTrouble.end() && known->second);
  }
  RzTrayIcon1.IconIndex = trouble ? kTrayIconWarned : kTrayIconPlain;
}

void TfrmMainForm::FWUpdate1Click(TObject*) {
  if (supportedCount == 0) {
    ShowMessageBox(Text(32), 32, "", "", kInformation);
    return;
  }
  firmwareUpdate.TrayClick();
}
