// What an action of the window (app/maintenance/) asks of the window: its texts and message
// boxes, the drive chosen in its list, the drive lanes, the one rule that finds an action's
// drive again before it changes or writes to it, and the busy state that lets one action run
// at a time. The main window (TfrmMainForm) answers it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/DriveLanes.h"
#include "disklib/device/CommandLog.h"
#include "disklib/discovery/HardDrive.h"
#include "maintenance/DriveTarget.h"

// Long operation in progress (`busyOperation`).
enum BusyOperation : int {
  kIdle = 0,
  kScanRead = 1,
  kScanWrite = 2,
  kSecureFormat = 3,
  kFirmwareUpdate = 4,
  kAcceleratorSwitch = 5,
  kSelfTestCommand = 6,  // a self-test's start or abort being sent (the test itself runs in the drive)
};

// ShowMessageBox kinds.
enum MessageKind : int { kInformation = 1, kQuestion = 2, kError = 3 };

class ActionWindow {
 public:
  virtual ~ActionWindow() = default;

  // Text n of the user's language block (UTF-8); empty when the block lacks it.
  virtual std::string Text(int n) const = 0;
  // The first string number of the user's language block (30000 English, 31000 Chinese ...).
  virtual uint16_t LanguageBase() const = 0;
  // `defaultNo`: a question whose second button is the default (Enter answers No).
  virtual bool ShowMessageBox(const std::string& text, int id, const std::string& noCaption,
                              const std::string& yesCaption, int kind, bool defaultNo = false) = 0;
  // The captions of the action buttons placed again after one of them changed.
  virtual void ArrangeLocalisedControls() = 0;
  // The page shown, 1 ... 7, 8 (the history page) or 9 (the self-test page).
  virtual int CurrentTab() const = 0;
  // The window, as the owner of an action's own dialogs.
  virtual HWND Owner() const = 0;
  // The window's command log, where an action says what it did and why it stopped.
  virtual CommandLog& WindowLog() = 0;

  // The record of the drive chosen in the list and its item; nullptr and -1 when none is.
  // The record belongs to the shown list, which a rescan replaces: an action copies what it
  // needs before it waits for anything.
  virtual const _HARD_DRIVE* SelectedDrive() const = 0;
  virtual int SelectedIndex() const = 0;
  // The drives of the shown list, and every volume of the machine as its scan found them.
  virtual const std::vector<_HARD_DRIVE>& Drives() const = 0;
  virtual const std::vector<_VOLUME>& MachineVolumes() const = 0;
  // Whether `drive` is one of the maker's, which the actions serve.
  virtual bool IsSupported(const _HARD_DRIVE& drive) const = 0;
  // The shown list with the record of `fresh`'s drive replaced by it (what an action read of
  // the drive, such as its security state).
  virtual void UpdateListedRecord(const _HARD_DRIVE& fresh) = 0;
  // One text drawn centred over the emptied drive list (while an action rebuilds it).
  virtual void DrawOnDriveList(const std::string& text) = 0;
  // Whether the drive of `target` is still the one the window shows.
  virtual bool IsShownDrive(const DriveTarget& target) const = 0;
  // The drive list drawn again with the accelerator's marks.
  virtual void ShowAcceleratorMarks() = 0;
  // Every drive command and installer question runs on these.
  virtual DriveLanes& Lanes() = 0;
  // Right before a step that changes or writes to the drive of `target`: true with its fresh
  // record in `found` when it is there as the user last confirmed it, or when the user
  // confirmed it again after being told what changed (the target then is the drive as it is
  // now); false, with message `goneMessage`, when it is gone or ambiguous, or when the user
  // declined. `machineVolumes`, when given, receives every volume of the machine as that
  // search found them.
  virtual bool ReconfirmTarget(DriveTarget& target, _HARD_DRIVE& found, int goneMessage = 122,
                               std::vector<_VOLUME>* machineVolumes = nullptr) = 0;

  // Whether an action may start now: none runs and no scan is rebuilding the list.
  virtual bool ActionMayStart() const = 0;
  // Which action runs (kIdle: none), for the device changes and the other actions to see.
  virtual void SetBusyOperation(BusyOperation operation) = 0;
  // The other actions and the drive list withdrawn while the busy operation runs; all
  // offered again (and the operation idle) with false.
  virtual void SetActionsBusy(bool busy) = 0;
};
