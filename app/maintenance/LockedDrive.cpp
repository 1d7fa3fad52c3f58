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
  const auto [result, unlocked] = lanes->Await<std::pair<ResultCode, _HARD_DRIVE>>(
      found.DevicePath, [found](DriveContext& context) {
        _HARD_DRIVE record = found;
        _COMMAND_ROUTE route = RouteForDrive(record);
        const ResultCode code = context.device.UnlockInterruptedErase(
            record.DevicePath, record.Identify.serialNumber, context.log, route);
        if (code == Result::Pass)
          context.device.Identify(record.DevicePath, context.log, route, record.Identify);
        return std::make_pair(code, record);
      });
  if (result == Result::Pass) {
    drive = unlocked;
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
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected || busyOperation != kIdle || !IsSupported(*selected)) return;
  const _IDENTIFY& identify = selected->Identify;
  if (identify.valid != 1 || !identify.securityEnabled128 || !identify.locked) return;
  if (lockedDrivesOffered.count(text::Trim(identify.serialNumber))) return;  // asked already
  // No rescan replaces the list while the question is open.
  busyOperation = kSecureFormat;
  _HARD_DRIVE drive = *selected;
  if (OfferUnlock(drive)) UpdateListedRecord(drive);
  busyOperation = kIdle;
}
