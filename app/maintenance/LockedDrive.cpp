// A maker's drive that an erase cut short (power lost, drive pulled) left locked with the
// temporary user password: the window tells the user and, on their consent, unlocks it and
// removes that password so that the secure format can run again. A drive locked with any
// other password fails the one unlock attempt and is left as it is; one whose attempt count
// has expired gets no attempt at all.
#include "app/MainForm.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/Texts.h"

using namespace ui;

bool TfrmMainForm::OfferUnlock(_HARD_DRIVE& drive) {
  lockedDrivesOffered.insert(text::Trim(drive.Identify.serialNumber));
  const std::string description = "\n\n" + DriveDescription(drive);
  if (drive.Identify.countExpired) {
    ShowMessageBox(Text(94) + description, 94, "", "", kError);
    return false;
  }
  DriveTarget target = TargetOf(drive);
  if (!ShowMessageBox(Text(93) + description, 93, "", "", kQuestion, true)) return false;
  // The question was open long enough for a replug: the unlock goes to the drive as it is
  // found now, and only when it is the one the user was asked about.
  _HARD_DRIVE found;
  if (!ReconfirmTarget(target, found, 92)) return false;
  _COMMAND_ROUTE route = RouteForDrive(found);
  const ResultCode result = device->UnlockInterruptedErase(
      found.DevicePath, found.Identify.serialNumber, commandLog, route);
  if (result == Result::Pass) {
    device->Identify(found.DevicePath, commandLog, route, found.Identify);
    drive = found;
    ShowMessageBox(Text(95), 95, "", "", kInformation);
    return true;
  }
  if (result == Result::SerialNumberMismatch || result == Result::OpenDeviceFailed)
    ShowMessageBox(Text(92), 92, "", "", kError);
  else
    ShowMessageBox(Text(94) + description, 94, "", "", kError);
  return false;
}

void TfrmMainForm::OfferUnlockOfSelectedDrive() {
  if (!currentDrive || !device || busyOperation != kIdle || !IsSupported(*currentDrive)) return;
  const _IDENTIFY& identify = currentDrive->Identify;
  if (identify.valid != 1 || !identify.securityEnabled128 || !identify.locked) return;
  if (lockedDrivesOffered.count(text::Trim(identify.serialNumber))) return;  // asked already
  // No rescan replaces the record while the question is open.
  busyOperation = kSecureFormat;
  OfferUnlock(*currentDrive);
  busyOperation = kIdle;
}
