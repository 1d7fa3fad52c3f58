// The secure format (SecureFormat.h). A disk Windows runs from is refused (any disk, while
// Windows' disks are unknown), and every volume on the drive, letter or not, stays locked
// and dismounted while it is erased.
#include "app/maintenance/SecureFormat.h"

#include "app/maintenance/DriveDescription.h"
#include "app/maintenance/SecureEraseOnWindowThread.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/DiskNumber.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/MachineVolumes.h"
#include "disklib/discovery/Texts.h"
#include "maintenance/SystemVolumes.h"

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

SecureFormat::~SecureFormat() { WaitForWorker(); }

void SecureFormat::Click() {
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected) return;
  // A second click while a long action runs must not start a second worker on the drive.
  if (!window_.ActionMayStart() || worker) return;
  rememberedIndex_ = window_.SelectedIndex();
  // The tab does not offer it on PCIe: the erase commands are ATA ones.
  if (selected->PciBusNumber > 0) return;

  target_ = *selected;
  chosen_ = TargetOf(target_);
  window_.SetBusyOperation(kSecureFormat);  // device changes wait from here on
  if (!Confirm() || !StartErase()) window_.SetBusyOperation(kIdle);
}

bool SecureFormat::Confirm() {
  std::string named;
  if (const int refusal = WindowsDiskRefusal(target_, window_.MachineVolumes(), named)) {
    window_.ShowMessageBox(WithVolume(window_.Text(refusal), named), refusal, "", "", kError);
    return false;
  }
  if (target_.Identify.securityEnabled128 && target_.Identify.locked &&
      (!OfferUnlock(target_) || !FindTarget()))
    return false;
  while (target_.Identify.frozen) {
    if (!window_.ShowMessageBox(window_.Text(42), 42, window_.Text(51), window_.Text(14),
                                kQuestion))
      return false;
    if (!FindTarget()) return false;
  }
  if (!window_.ShowMessageBox(window_.Text(15) + "\n\n" + DriveDescription(target_), 15, "", "",
                              kQuestion, true))
    return false;
  // The question was open long enough for a replug: the drive is found once more.
  return FindTarget();
}

bool SecureFormat::FindTarget() {
  if (!window_.ReconfirmTarget(chosen_, target_, 92, &machineVolumes_)) return false;
  // The window's record of the same drive shows what was read (its security state).
  window_.UpdateListedRecord(target_);
  return true;
}

bool SecureFormat::StartErase() {
  // Checked again on the volumes found last: a replug may have brought other letters.
  std::string named;
  if (const int refusal = WindowsDiskRefusal(target_, machineVolumes_, named)) {
    window_.ShowMessageBox(WithVolume(window_.Text(refusal), named), refusal, "", "", kError);
    return false;
  }
  // A volume whose disks are unknown may lie on this drive, and it would not be locked.
  for (const _VOLUME& volume : machineVolumes_)
    if (!volume.DisksKnown) {
      window_.ShowMessageBox(WithVolume(window_.Text(98), VolumeShownName(volume)), 98, "", "",
                             kError);
      return false;
    }
  const std::vector<_VOLUME> volumes = target_.Volumes;
  const auto [locked, refused] = window_.Lanes().Await<std::pair<bool, std::string>>(
      DriveLanes::kMachine, [this, volumes](DriveContext& context) {
        std::string name;
        const bool all = locks_.LockAll(volumes, context.log, name);
        return std::make_pair(all, name);
      });
  if (!locked) {
    window_.ShowMessageBox(WithVolume(window_.Text(91), refused), 91, "", "", kError);
    return false;
  }

  device_ = std::make_unique<DiskDevice>();
  device_->decimalSeparator = window_.Lanes().DecimalSeparator();
  const SecureEraseRequest request = SecureEraseRequestFor(device_.get(), &target_, &result_);
  result_ = 0;
  controls.drives->Enabled = false;
  controls.drives->Clear();
  window_.DrawOnDriveList("SECURE FORMAT ...");
  window_.SetBusyOperation(kSecureFormat);
  window_.SetActionsBusy(true);
  worker = new SecureEraseOnWindowThread(request, [this] { Done(); });
  controls.click->Visible = false;
  controls.caption->Font.Color = 0x808080;
  controls.close->Visible = false;
  return true;
}

void SecureFormat::Done() {
  worker = nullptr;
  locks_.Release();
  for (const _HARD_DRIVE& drive : window_.Drives()) controls.drives->AddItem(DriveListText(drive));
  controls.drives->SetItemIndex(rememberedIndex_);
  if (result_ == Result::Pass)
    window_.ShowMessageBox(window_.Text(16), 16, "", "", kInformation);
  else if (result_ == Result::SerialNumberMismatch)
    window_.ShowMessageBox(window_.Text(92), 92, "", "", kError);
  else
    window_.ShowMessageBox(window_.Text(17), 17, "", "", kError);
  window_.SetActionsBusy(false);
}

void SecureFormat::WaitForWorker() {
  if (!worker) return;
  worker->WaitAndAbandon();
  worker = nullptr;
  locks_.Release();
}
