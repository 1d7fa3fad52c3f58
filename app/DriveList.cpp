// The drive list: the scan that fills it, the choice of a drive, device changes and the
// offering of the actions.
#include "app/DriveList.h"
#include "app/MainForm.h"

#include <dbt.h>

#include "app/NComboBox.h"
#include "disklib/discovery/DriveTexts.h"
#include "disklib/discovery/ModelFamilies.h"
#include "disklib/discovery/Texts.h"
#include "ui/Application.h"

using namespace ui;

bool OffersAccelerator(const std::string& model, const std::string& additionalProductId) {
  if (AnswersForModel(model).offersAccelerator) return true;
  static const std::string kPattern = "NCX02XXX";
  if (additionalProductId.empty() || additionalProductId.size() > kPattern.size()) return false;
  for (size_t i = 0; i < additionalProductId.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(additionalProductId[i])));
    if (kPattern[i] != 'X' && kPattern[i] != c) return false;
  }
  return true;
}

bool TfrmMainForm::IsSupported(const _HARD_DRIVE& drive) const {
  return AnswersForModel(drive.Identify.model).makers;
}

const _HARD_DRIVE* TfrmMainForm::SelectedDrive() const {
  const int index = cboDrives->ItemIndex();
  if (index < 0 || index >= static_cast<int>(driveList->drives.size())) return nullptr;
  return &driveList->drives[index];
}

bool TfrmMainForm::IsShownDrive(const DriveTarget& target) const {
  const _HARD_DRIVE* selected = SelectedDrive();
  return selected && IsTargetDriveAt(*selected, target);
}

void TfrmMainForm::RequestScan() {
  if (scanning) {
    rescanQueued = true;  // the change may have come after the running scan passed its drive
    return;
  }
  scanning = true;
  rescanQueued = false;
  const int generation = ++scanGeneration;
  const bool askAccelerator = accelerator.ready;
  const AcceleratorInstaller installer = accelerator.installer;  // the lane asks its own copy
  lanes->Post(DriveLanes::kMachine, [this, generation, askAccelerator,
                                     installer](DriveContext& context) {
    // The list fills as drives are identified while the window has none to show yet; a
    // rescan's list replaces the shown one whole when it is complete.
    auto partial = [this, &context, generation](const std::vector<_HARD_DRIVE>& sofar) {
      auto snapshot = std::make_shared<DriveSnapshot>();
      snapshot->drives = sofar;
      snapshot->acceleratorFlags.assign(sofar.size(), 0);
      context.report([this, snapshot, generation] {
        if (!driveList->complete || driveList->drives.empty()) InstallDriveList(snapshot, generation);
      });
    };
    auto snapshot = std::make_shared<DriveSnapshot>();
    context.enumerator->Scan(snapshot->drives, partial);
    snapshot->machineVolumes = context.enumerator->MachineVolumes();
    snapshot->acceleratorFlags.assign(snapshot->drives.size(), 0);
    for (size_t i = 0; i < snapshot->drives.size(); ++i)
      if (askAccelerator && IsSupported(snapshot->drives[i]))
        snapshot->acceleratorFlags[i] = installer.State(snapshot->drives[i].InterfaceIndex) > 0;
    snapshot->complete = true;
    return DriveLanes::Done([this, snapshot, generation] {
      scanning = false;
      InstallDriveList(snapshot, generation);
      if (rescanQueued) tmrRescan.Enabled = true;
    });
  });
}

void TfrmMainForm::InstallDriveList(DriveSnapshotPtr snapshot, int generation) {
  if (generation != scanGeneration) return;  // a newer scan has been asked for
  const _HARD_DRIVE* selected = SelectedDrive();
  const DriveTarget chosen = selected ? TargetOf(*selected) : shownTarget;
  driveList = std::move(snapshot);
  supportedCount = 0;
  accelerator.flags = driveList->acceleratorFlags;
  cboDrives->OnChange = nullptr;
  cboDrives->Clear();
  int index = driveList->drives.empty() ? -1 : 0;
  bool found = false;
  for (size_t i = 0; i < driveList->drives.size(); ++i) {
    const _HARD_DRIVE& drive = driveList->drives[i];
    if (IsSupported(drive)) ++supportedCount;
    cboDrives->AddItem(DriveListText(drive));
    if (!found && IsTargetDrive(drive, chosen)) {
      index = static_cast<int>(i);
      found = true;
    }
  }
  if (index >= 0) cboDrives->SetItemIndex(index);
  cboDrives->OnChange = [this](TObject* sender) { cboDrivesChange(sender); };
  cboDrives->Enabled = busyOperation == kIdle;
  ShowAcceleratorMarks();
  if (!driveList->complete) {
    if (driveList->drives.size() == 1 && formCreated) cboDrivesChange(cboDrives);  // the first drive found
    return;
  }
  if (driveList->drives.empty()) {
    if (formCreated) {
      ShowMessageBox(Text(33), 33, "", "", kInformation);
      Application->Terminate();
    }
    return;
  }
  history.DrivesPresent(driveList->drives);
  // A drive already shown from this scan's partial list keeps its figures; a rescan, or
  // another drive in its place, shows the selected drive afresh.
  if (formCreated && (generation != shownGeneration || !IsShownDrive(shownTarget)))
    cboDrivesChange(cboDrives);
  SampleAtStart();
  if (supportedCheckPending) {  // activation came before the list was complete
    supportedCheckPending = false;
    if (supportedCount == 0) ShowMessageBox(Text(32), 32, "", "", kInformation);
  }
}

void TfrmMainForm::DrawOnDriveList(const std::string& text) {
  HWND box = cboDrives->Handle();
  // Paints already due (the emptied list, the area under the closed question) come first,
  // or they would wipe the text at once.
  UpdateWindow(Handle());
  UpdateWindow(box);
  HDC dc = GetDC(box);
  if (!dc) return;
  {
    TCanvas canvas(dc);
    canvas.SetDpi(cboDrives->Dpi());
    canvas.Font.Assign(cboDrives->Font);
    canvas.Brush.Style = bsClear;
    const SIZE size = canvas.TextExtent(text);
    canvas.TextOut((cboDrives->Width - size.cx) / 2, (cboDrives->Height - size.cy) / 2, text);
  }
  ReleaseDC(box, dc);
}

void TfrmMainForm::cboDrivesChange(TObject*) {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected) return;
  // A rescan that finds the shown drive as it was keeps its figures until they are read
  // again; another drive (or the same at another path) starts from empty tiles.
  const bool anotherDrive = !IsTargetDriveAt(*selected, shownTarget);
  // The figures shown belong to this drive from now on; results for another are dropped.
  shownTarget = TargetOf(*selected);
  shownGeneration = scanGeneration;
  const _HARD_DRIVE* currentDrive = selected;
  accelerator.offered = false;

  lblLinkSpeed->Visible = false;
  lblLinkSpeed->Font.Color = 0x808080;
  lblLinkSpeed->Caption = "---";
  Label4->Hint = Text(7);
  Label4->Caption = "SATA SPEED";

  isPcie = currentDrive->PciBusNumber > 0;
  // The link tile names the drive's link whether or not its speed is read: PCIe for a
  // drive on PCIe or NVMe, another maker's too.
  if (isPcie || currentDrive->BusName == "NVMe") {
    std::string hint = Label4->Hint, caption = Label4->Caption;
    text::ReplaceAll(hint, "SATA", "PCIe");
    text::ReplaceAll(caption, "SATA", "PCIe");
    Label4->Hint = hint;
    Label4->Caption = caption;
  }
  std::string formatInfo = lbFormatInfo->Caption;
  if (isPcie) text::ReplaceAll(formatInfo, Text(13), Text(73));
  else text::ReplaceAll(formatInfo, Text(73), Text(13));
  lbFormatInfo->Caption = formatInfo;

  if (IsSupported(*currentDrive)) {
    accelerator.offered = OffersAccelerator(currentDrive->Identify.model,
                                            currentDrive->Identify.additionalProductId);
    if (busyOperation == kIdle) SetActionsBusy(false);  // never ends a running action
    if (isPcie) {
      lblLinkSpeed->Visible = true;
      lblLinkSpeed->Font.Color = 0xE89F00;
      lblLinkSpeed->Caption = PcieLinkText(currentDrive->PciBusNumber);
    }
  } else {
    lbVelocacheW->Caption = Text(64);
    lbVelocacheW->Tag = 0;
    SetActionsBusy(true);
  }

  // A drive a cut-short erase left locked; never asked about in the middle of an action.
  if (busyOperation == kIdle) secureFormat.OfferUnlockOfSelectedDrive();
  if (anotherDrive) {
    ShowStatusPending();
    ShowTrimSwitch(false, false);  // off and not clickable until this drive's state is read
  }
  RefreshDriveStatus();
  RefreshTrimState();
  if (currentTab == 7) RefreshSmartTable();
  if (currentTab == SelfTest::kTab) selfTest.Refresh();
  if (currentTab == kHistoryTab) historyPage.Refresh();
}

void TfrmMainForm::MainWindowProc(TMessage& message) {
  if (message.Msg == WM_DEVICECHANGE && (scanning || !notYetActivated)) {
    if (scanning || busyOperation != kIdle) {
      // The list being built, or an action's records, must not change under it: the rescan
      // follows once they are done, and the change is never dropped.
      tmrRescan.Enabled = true;
    } else if (IsRescanEvent(message.WParam, message.LParam)) {
      // A burst of notifications (a hub bringing several devices) is served by one rescan:
      // the deferred rescan runs once the burst has been quiet for its interval.
      tmrRescan.Enabled = false;
      tmrRescan.Enabled = true;
    }
  }
  oldWindowProc(message);
}

bool IsRescanEvent(WPARAM event, LPARAM data) {
  if (event == DBT_DEVNODES_CHANGED) return true;
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  return header && header->dbch_devicetype == DBT_DEVTYP_VOLUME;
}

void TfrmMainForm::tmrRescanTimer(TObject*) {
  if (busyOperation != kIdle) return;  // stays armed: the action's list stays as it was
  tmrRescan.Enabled = false;
  RequestScan();
}

void TfrmMainForm::SetActionsBusy(bool busy) {
  struct Action {
    TLabel* click;
    TLabel* caption;
  };
  const Action update{lbUpdate, lbUpdateW}, format{lbFormat, lbFormatW}, scan{lbScan, lbScanW},
      accelerator{lbVelocache, lbVelocacheW};
  auto offer = [](const Action& action, bool offered) {
    action.click->Visible = offered;
    action.caption->Font.Color = offered ? 0xFFFFFF : 0x808080;
  };
  if (busy) {
    if (busyOperation != kIdle) {
      lbClose->Visible = false;
      cboDrives->Enabled = false;
    }
    switch (busyOperation) {
      case kScanRead:
      case kScanWrite:
        offer(update, false), offer(format, false), offer(accelerator, false);
        break;
      case kSecureFormat:
      case kFirmwareUpdate:
        offer(update, false), offer(format, false), offer(scan, false), offer(accelerator, false);
        break;
      case kAcceleratorSwitch:
        offer(update, false), offer(format, false), offer(scan, false);
        break;
      default:
        offer(update, false), offer(format, false), offer(scan, false), offer(accelerator, false);
        break;
    }
  } else {
    busyOperation = kIdle;
    lbClose->Visible = true;
    cboDrives->Enabled = true;
    // An action's end offers the actions again, to a maker's drive only.
    const _HARD_DRIVE* selected = SelectedDrive();
    const bool maker = selected && IsSupported(*selected);
    offer(update, maker), offer(format, maker), offer(scan, maker);
    offer(accelerator, maker && this->accelerator.MayOffer(cboDrives->ItemIndex()));
  }
  if (isPcie) {
    lbFormatInfo->Visible = true;
    offer(format, false);
  }
}

void TfrmMainForm::ShowAcceleratorMarks() {
  if (!comboPainter) return;
  comboPainter->SetFlags(accelerator.flags);
  comboPainter->PaintBox(0, 0);
}

void TfrmMainForm::UpdateListedRecord(const _HARD_DRIVE& fresh) {
  auto updated = std::make_shared<DriveSnapshot>(*driveList);
  for (_HARD_DRIVE& drive : updated->drives)
    if (IsTargetDriveAt(drive, TargetOf(fresh))) drive = fresh;
  driveList = std::move(updated);
}
