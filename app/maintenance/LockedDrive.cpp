// A maker's drive that an erase cut short (power lost, drive pulled) left locked with the
// temporary user password: the window tells the user and, on their consent, unlocks it and
// removes that password so that the secure format can run again. A drive locked with any
// other password fails the one unlock attempt and is left as it is; one whose attempt count
// has expired gets no attempt at all.
#include "app/maintenance/DriveDescription.h"
#include "app/maintenance/SecureFormat.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/discovery/Texts.h"

bool SecureFormat::OfferUnlock(_HARD_DRIVE& drive) {
  unlockOffered_.insert(text::Trim(drive.Identify.serialNumber));
  const std::string description = "\n\n" + DriveDescription(drive);
  if (drive.Identify.countExpired) {
    window_.ShowMessageBox(window_.Text(94) + description, 94, "", "", kError);
    return false;
  }
  DriveTarget target = TargetOf(drive);
  if (!window_.ShowMessageBox(window_.Text(93) + description, 93, "", "", kQuestion, true))
    return false;
  // The question was open long enough for a replug: the unlock goes to the drive as it is
  // found now, and only when it is the one the user was asked about.
  _HARD_DRIVE found;
  if (!window_.ReconfirmTarget(target, found, 92)) return false;
  const auto [result, unlocked] = window_.Lanes().Await<std::pair<ResultCode, _HARD_DRIVE>>(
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
    window_.ShowMessageBox(window_.Text(95), 95, "", "", kInformation);
    return true;
  }
  if (result == Result::SerialNumberMismatch || result == Result::OpenDeviceFailed)
    window_.ShowMessageBox(window_.Text(92), 92, "", "", kError);
  else
    window_.ShowMessageBox(window_.Text(94) + description, 94, "", "", kError);
  return false;
}

void SecureFormat::OfferUnlockOfSelectedDrive() {
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected || !window_.IsSupported(*selected)) return;
  const _IDENTIFY& identify = selected->Identify;
  if (identify.valid != 1 || !identify.securityEnabled128 || !identify.locked) return;
  if (unlockOffered_.count(text::Trim(identify.serialNumber))) return;  // asked already
  // No rescan replaces the list while the question is open.
  window_.SetBusyOperation(kSecureFormat);
  _HARD_DRIVE drive = *selected;
  if (OfferUnlock(drive)) window_.UpdateListedRecord(drive);
  window_.SetBusyOperation(kIdle);
}
