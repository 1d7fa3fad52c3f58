// The secure format of the chosen drive: the refusals, the frozen-state loop, the
// confirmation, the worker and its report; and the unlock of a drive that a cut-short erase
// left locked.
//
// The flow is bound to the drive the user chose, never to "the selected entry": it keeps its
// own copy of the record (`target`) and what the user confirmed of it (`chosen`), counts as
// busy from the click so that no rescan replaces the window's records while a question is
// open (the deferred rescan runs once it is over), finds the drive again after every
// question and asks again when its path, bus or volumes changed, and the library refuses a
// drive at the path that names another serial.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/maintenance/ActionWindow.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/HardDrive.h"
#include "maintenance/DriveTarget.h"
#include "maintenance/VolumeLocks.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"

class SecureEraseOnWindowThread;

class SecureFormat {
 public:
  // The controls that it drives while the erase runs.
  struct Controls {
    ui::TLabel* click = nullptr;       // the button's click area
    ui::TLabel* caption = nullptr;     // the button's caption
    ui::TLabel* close = nullptr;       // the window's close glyph: no closing mid-erase
    ui::TComboBox* drives = nullptr;   // the drive list, emptied while the erase runs
  };

  explicit SecureFormat(ActionWindow& window) : window_(window) {}
  // Waits for a running worker: it uses the drive object and the record owned here.
  ~SecureFormat();
  SecureFormat(const SecureFormat&) = delete;
  SecureFormat& operator=(const SecureFormat&) = delete;

  // The format button: the flow for the chosen drive, up to the worker's start.
  void Click();
  // A drive a cut-short erase left locked, chosen in the list: offered once per run. The
  // window asks only while no action runs.
  void OfferUnlockOfSelectedDrive();
  // For a window that goes away while the erase runs: waits for the worker and lets the
  // drive's volumes go; nothing is reported.
  void WaitForWorker();

  Controls controls;
  SecureEraseOnWindowThread* worker = nullptr;  // running from its start until its report

 private:
  // The flow between the click and the worker: false when it ended (with its message) and
  // nothing was sent to the drive.
  bool Confirm();
  bool StartErase();
  // The worker's report, on the window's thread.
  void Done();
  // Finds the chosen drive again into `target_`; false, with message 92, when it is gone or
  // the user declined it as it is now.
  bool FindTarget();
  // Asks, unlocks with the temporary password and removes it; true when the drive is
  // unlocked (`drive` then is its record as read after the unlock).
  bool OfferUnlock(_HARD_DRIVE& drive);

  ActionWindow& window_;
  int rememberedIndex_ = -1;               // the list's item to choose again afterwards
  _HARD_DRIVE target_;                     // the chosen drive, its own copy: rescans never touch it
  DriveTarget chosen_;                     // what the user last confirmed of it
  std::vector<_VOLUME> machineVolumes_;    // as the last search for it found them
  VolumeLocks locks_;                      // its volumes, locked while it is erased
  std::set<std::string> unlockOffered_;    // serial numbers asked about this run
  volatile uint8_t result_ = 0;
  std::unique_ptr<DiskDevice> device_;     // the worker's own drive object
};
