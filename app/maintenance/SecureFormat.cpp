// Secure format of the selected drive: the frozen-state loop, the confirmation, the
// worker and its report.
#include "app/MainForm.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"
#include "maintenance/SecureEraseThread.h"

using namespace ui;

bool TfrmMainForm::ReidentifyDrive() {
  const int index = cboDrives->ItemIndex();
  if (index < 0 || index >= static_cast<int>(drives.size())) return false;
  currentDrive = &drives[index];
  _COMMAND_ROUTE route = RouteForDrive(*currentDrive);
  const ResultCode result =
      device->Identify(currentDrive->DevicePath, commandLog, route, currentDrive->Identify);
  return result == Result::Pass && currentDrive->Identify.valid == 1;
}

void TfrmMainForm::lbFormatClick(TObject*) {
  const int index = cboDrives->ItemIndex();
  if (index < 0 || index >= static_cast<int>(drives.size())) return;
  // A second click while a long action runs must not start a second worker on the drive.
  if (busyOperation != kIdle || eraseWorker || !device) return;
  rememberedIndex = index;
  currentDrive = &drives[index];
  isPcie = currentDrive->PciBusNumber > 0;
  if (isPcie) return;  // the tab does not offer it; the erase commands are ATA ones

  while (currentDrive->Identify.frozen) {
    if (!ShowMessageBox(Text(42), 42, Text(51), Text(14), kQuestion)) return;
    if (!ReidentifyDrive()) return;
  }
  if (!ShowMessageBox(Text(15), 15, "", "", kQuestion)) return;

  const SecureEraseRequest request =
      SecureEraseRequestFor(device.get(), currentDrive, &eraseResult);
  eraseResult = 0;
  cboDrives->Enabled = false;
  cboDrives->Clear();
  DrawOnDriveList("SECURE FORMAT ...");
  busyOperation = kSecureFormat;
  SetActionsBusy(true);
  eraseWorker = new SecureEraseThread(request, [this] { SecureEraseDone(); });
  lbFormat->Visible = false;
  lbFormatW->Font.Color = 0x808080;
  lbClose->Visible = false;
}

void TfrmMainForm::SecureEraseDone() {
  eraseWorker = nullptr;
  for (const _HARD_DRIVE& drive : drives) cboDrives->AddItem(DriveListText(drive));
  cboDrives->SetItemIndex(rememberedIndex);
  if (eraseResult == Result::Pass)
    ShowMessageBox(Text(16), 16, "", "", kInformation);
  else
    ShowMessageBox(Text(17), 17, "", "", kError);
  SetActionsBusy(false);
}

void TfrmMainForm::WaitForSecureErase() {
  if (!eraseWorker) return;
  eraseWorker->WaitAndAbandon();
  eraseWorker = nullptr;
}
