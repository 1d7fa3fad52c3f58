// Secure format of the selected drive: the frozen-state loop, the confirmation, the
// worker and its report.
//
// The flow is bound to the drive the user chose, never to "the selected entry": it keeps
// its own copy of the record (`eraseTarget`) and what the user confirmed of it
// (`eraseChosen`), counts as busy from the click so that no rescan replaces the window's
// records while a question is open (the deferred rescan runs once it is over), finds the
// drive again after every question and asks again when its path, bus or volumes changed,
// and the library refuses a drive at the path that names another serial. A disk Windows
// runs from is refused (any disk, while Windows' disks are unknown), and every volume on the
// drive, letter or not, stays locked and dismounted while it is erased.
#include "app/MainForm.h"
#include "app/maintenance/SecureEraseOnWindowThread.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DiskNumber.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/MachineVolumes.h"
#include "disklib/discovery/Texts.h"
#include "maintenance/SystemVolumes.h"

using namespace ui;

namespace {

std::string WithVolume(std::string text, const std::string& pathOrName) {
  text::ReplaceAll(text, "%s", VolumeInText(pathOrName));
  return text;
}

// The text that refuses a disk Windows runs from (0 when it is not one) and the volume it
// names: 97 for a volume that spans disks or has no letter, which the user may not know to
// be Windows' own; 90 for a letter of this disk; 96 when Windows' disks are unknown.
int WindowsDiskRefusal(const _HARD_DRIVE& drive, const std::vector<_VOLUME>& machineVolumes,
                       std::string& named) {
  uint32_t number = 0;
  if (!DiskNumberOfPath(drive.PhysicalDrivePath, number)) {
    named = drive.PhysicalDrivePath;
    return 96;
  }
  const WindowsDiskCheck check = CheckWindowsDisk(number, machineVolumes);
  named = check.volume;
  if (check.outcome == WindowsDiskCheck::kUnknown) return 96;
  if (check.outcome == WindowsDiskCheck::kNotWindowsDisk) return 0;
  for (const _VOLUME& volume : machineVolumes)
    if (VolumeShownName(volume) == check.volume &&
        (volume.Disks.size() > 1 || volume.Paths.empty() || !IsLetterRoot(volume.Paths[0])))
      return 97;
  return 90;
}

}  // namespace

std::string TfrmMainForm::DriveDescription(const _HARD_DRIVE& drive) const {
  // Letters one after the other ("C:D:"), then each mount folder.
  std::string letters, folders;
  for (const _VOLUME& volume : drive.Volumes)
    for (const std::string& path : volume.Paths)
      if (IsLetterRoot(path))
        letters += VolumeInText(path);
      else
        folders += " " + path;
  std::string description = text::Trim(drive.Identify.model) + "\nS/N " +
                            text::Trim(drive.Identify.serialNumber) + "\n" +
                            std::to_string(drive.Identify.capacityGB) + " GB";
  const std::string paths = letters.empty() && !folders.empty() ? folders.substr(1)
                                                                : letters + folders;
  if (!paths.empty()) description += "  [" + paths + "]";
  return description;
}

void TfrmMainForm::lbFormatClick(TObject*) {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  // A second click while a long action runs must not start a second worker on the drive.
  if (!ActionMayStart() || eraseWorker) return;
  rememberedIndex = cboDrives->ItemIndex();
  isPcie = selected->PciBusNumber > 0;
  if (isPcie) return;  // the tab does not offer it; the erase commands are ATA ones

  eraseTarget = *selected;
  eraseChosen = TargetOf(eraseTarget);
  busyOperation = kSecureFormat;  // device changes wait from here on
  if (!ConfirmSecureFormat() || !StartSecureErase()) busyOperation = kIdle;
}

bool TfrmMainForm::ConfirmSecureFormat() {
  std::string named;
  if (const int refusal = WindowsDiskRefusal(eraseTarget, driveList->machineVolumes, named)) {
    ShowMessageBox(WithVolume(Text(refusal), named), refusal, "", "", kError);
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
  UpdateListedRecord(eraseTarget);
  return true;
}

bool TfrmMainForm::StartSecureErase() {
  // Checked again on the volumes found last: a replug may have brought other letters.
  std::string named;
  if (const int refusal = WindowsDiskRefusal(eraseTarget, searchVolumes, named)) {
    ShowMessageBox(WithVolume(Text(refusal), named), refusal, "", "", kError);
    return false;
  }
  // A volume whose disks are unknown may lie on this drive, and it would not be locked.
  for (const _VOLUME& volume : searchVolumes)
    if (!volume.DisksKnown) {
      ShowMessageBox(WithVolume(Text(98), VolumeShownName(volume)), 98, "", "", kError);
      return false;
    }
  const std::vector<_VOLUME> volumes = eraseTarget.Volumes;
  const auto [locked, refused] = lanes->Await<std::pair<bool, std::string>>(
      DriveLanes::kMachine, [this, volumes](DriveContext& context) {
        std::string name;
        const bool all = eraseLocks.LockAll(volumes, context.log, name);
        return std::make_pair(all, name);
      });
  if (!locked) {
    ShowMessageBox(WithVolume(Text(91), refused), 91, "", "", kError);
    return false;
  }

  eraseDevice = std::make_unique<DiskDevice>();
  eraseDevice->decimalSeparator = decimalSeparator;
  const SecureEraseRequest request =
      SecureEraseRequestFor(eraseDevice.get(), &eraseTarget, &eraseResult);
  eraseResult = 0;
  cboDrives->Enabled = false;
  cboDrives->Clear();
  DrawOnDriveList("SECURE FORMAT ...");
  busyOperation = kSecureFormat;
  SetActionsBusy(true);
  eraseWorker = new SecureEraseOnWindowThread(request, [this] { SecureEraseDone(); });
  lbFormat->Visible = false;
  lbFormatW->Font.Color = 0x808080;
  lbClose->Visible = false;
  return true;
}

void TfrmMainForm::SecureEraseDone() {
  eraseWorker = nullptr;
  eraseLocks.Release();
  for (const _HARD_DRIVE& drive : Drives()) cboDrives->AddItem(DriveListText(drive));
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
