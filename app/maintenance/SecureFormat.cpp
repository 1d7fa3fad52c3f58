// Secure format of the selected drive: the frozen-state loop, the confirmation, the
// worker and its report.
//
// The flow is bound to the drive the user chose, never to "the selected entry": it keeps
// its own copy of the record (`eraseTarget`) and what the user confirmed of it
// (`eraseChosen`), counts as busy from the click so that no rescan replaces the window's
// records while a question is open (the deferred rescan runs once it is over), finds the
// drive again after every question and asks again when its path, bus or volumes changed,
// and the library refuses a drive at the path that names another serial. The disk Windows
// runs from is refused, and the drive's volumes stay locked and dismounted while it is
// erased.
#include "app/MainForm.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/Texts.h"
#include "maintenance/SecureEraseThread.h"
#include "maintenance/SystemVolumes.h"

using namespace ui;

namespace {

bool SameDrive(const _HARD_DRIVE& a, const _HARD_DRIVE& b) {
  const std::string serial = text::Trim(a.Identify.serialNumber);
  return !serial.empty() && serial == text::Trim(b.Identify.serialNumber) &&
         text::Trim(a.Identify.model) == text::Trim(b.Identify.model);
}

std::string WithRoot(std::string text, const std::string& root) {
  text::ReplaceAll(text, "%s", root.substr(0, 2));
  return text;
}

}  // namespace

std::string TfrmMainForm::DriveDescription(const _HARD_DRIVE& drive) const {
  std::string letters;
  for (const std::string& root : drive.VolumeRoots) letters += root.substr(0, 2);
  std::string description = text::Trim(drive.Identify.model) + "\nS/N " +
                            text::Trim(drive.Identify.serialNumber) + "\n" +
                            std::to_string(drive.Identify.capacityGB) + " GB";
  if (!letters.empty()) description += "  [" + letters + "]";
  return description;
}

void TfrmMainForm::lbFormatClick(TObject*) {
  _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  // A second click while a long action runs must not start a second worker on the drive.
  if (!ActionMayStart() || eraseWorker || !device) return;
  rememberedIndex = cboDrives->ItemIndex();
  currentDrive = selected;
  isPcie = currentDrive->PciBusNumber > 0;
  if (isPcie) return;  // the tab does not offer it; the erase commands are ATA ones

  eraseTarget = *currentDrive;
  eraseChosen = TargetOf(eraseTarget);
  busyOperation = kSecureFormat;  // device changes wait from here on
  if (!ConfirmSecureFormat() || !StartSecureErase()) busyOperation = kIdle;
}

bool TfrmMainForm::ConfirmSecureFormat() {
  const std::string systemRoot = FirstSystemRoot(eraseTarget.VolumeRoots, SystemVolumeLetters());
  if (!systemRoot.empty()) {
    ShowMessageBox(WithRoot(Text(90), systemRoot), 90, "", "", kError);
    return false;
  }
  if (eraseTarget.Identify.securityEnabled128 && eraseTarget.Identify.locked &&
      (!OfferUnlock(eraseTarget) || !FindEraseTarget()))
    return false;
  while (eraseTarget.Identify.frozen) {
    if (!ShowMessageBox(Text(42), 42, Text(51), Text(14), kQuestion)) return false;
    if (!FindEraseTarget()) return false;
  }
  if (!ShowMessageBox(Text(15) + "\n\n" + DriveDescription(eraseTarget), 15, "", "", kQuestion,
                      true))
    return false;
  // The question was open long enough for a replug: the drive is found once more.
  return FindEraseTarget();
}

bool TfrmMainForm::FindEraseTarget() {
  if (!ReconfirmTarget(eraseChosen, eraseTarget, 92)) return false;
  // The window's record of the same drive shows what was read (its security state).
  if (rememberedIndex >= 0 && rememberedIndex < static_cast<int>(drives.size()) &&
      SameDrive(drives[rememberedIndex], eraseTarget))
    drives[rememberedIndex].Identify = eraseTarget.Identify;
  return true;
}

bool TfrmMainForm::StartSecureErase() {
  // Checked again on the volumes found last: a replug may have brought other letters.
  const std::string systemRoot = FirstSystemRoot(eraseTarget.VolumeRoots, SystemVolumeLetters());
  if (!systemRoot.empty()) {
    ShowMessageBox(WithRoot(Text(90), systemRoot), 90, "", "", kError);
    return false;
  }
  std::string refused;
  if (!eraseLocks.LockAll(eraseTarget.VolumeRoots, commandLog, refused)) {
    ShowMessageBox(WithRoot(Text(91), refused), 91, "", "", kError);
    return false;
  }

  const SecureEraseRequest request =
      SecureEraseRequestFor(device.get(), &eraseTarget, &eraseResult);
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
  return true;
}

void TfrmMainForm::SecureEraseDone() {
  eraseWorker = nullptr;
  eraseLocks.Release();
  for (const _HARD_DRIVE& drive : drives) cboDrives->AddItem(DriveListText(drive));
  cboDrives->SetItemIndex(rememberedIndex);
  if (eraseResult == Result::Pass)
    ShowMessageBox(Text(16), 16, "", "", kInformation);
  else if (eraseResult == Result::SerialNumberMismatch)
    ShowMessageBox(Text(92), 92, "", "", kError);
  else
    ShowMessageBox(Text(17), 17, "", "", kError);
  SetActionsBusy(false);
}

void TfrmMainForm::WaitForSecureErase() {
  if (!eraseWorker) return;
  eraseWorker->WaitAndAbandon();
  eraseWorker = nullptr;
  eraseLocks.Release();
}
