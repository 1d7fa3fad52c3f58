// The accelerator's tab and switch (AcceleratorSwitch.h).
#include "app/maintenance/AcceleratorSwitch.h"

#include "disklib/discovery/Texts.h"
#include "disklib/system/OS.h"
#include "ui/Application.h"

using namespace ui;

void AcceleratorSwitch::Load(const std::string& programFolder) {
  installer.Load(programFolder);
  ready = installer.Check() == 0;
}

bool AcceleratorSwitch::MayOffer(int selectedIndex) const {
  int lastFlagged = -1;
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == 1) lastFlagged = static_cast<int>(i);
  return offered && ready && (lastFlagged < 0 || lastFlagged == selectedIndex);
}

void AcceleratorSwitch::RefreshTab() {
  if (window_.CurrentTab() != kTab) return;
  if (!offered) {
    window_.ShowMessageBox(window_.Text(62), 62, "", "", kInformation);
    return;
  }
  if (!ready) {
    std::string requirements = window_.Text(65);
    text::ReplaceAll(requirements, "Windows 7", "Windows 7 Service Pack 1");
    window_.ShowMessageBox(requirements, 65, "", "", kInformation);
    return;
  }
  window_.ShowMessageBox(window_.LanguageBase() == 31000
                             ? "Velocache\xE7\x9A\x84\xE5\x8A\xA0\xE9\x80\x9F\xE6\x95\x88\xE6\x9E"
                               "\x9C\xE6\x9C\x83\xE4\xBE\x9D\xE7\x85\xA7\xE7\xB3\xBB\xE7\xB5\xB1"
                               "\xE7\x95\xB6\xE4\xB8\x8B\xE7\x9A\x84\xE8\xB3\x87\xE6\xBA\x90\xE7"
                               "\x8B\x80\xE6\x85\x8B\xE8\x80\x8C\xE6\x9C\x89\xE6\x89\x80\xE4\xB8"
                               "\x8D\xE5\x90\x8C\xE3\x80\x82"
                             : "Velocache acceleration effect depends on available system "
                               "resources. Results may vary due to occupancy of DRAM and overall "
                               "system configuration.",
                         0, "", "", kInformation);
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected) return;
  // The installer's answer may take seconds: asked on the machine lane, the window waits for it
  // with its messages flowing.
  const int index = selected->InterfaceIndex;
  const DriveTarget asked = TargetOf(*selected);
  const int state = window_.Lanes().Await<int>(
      DriveLanes::kMachine,
      [asker = installer, index](DriveContext&) { return asker.State(index); });
  if (state == -1 || !window_.IsShownDrive(asked)) return;  // another drive was chosen meanwhile
  controls.caption->Caption = window_.Text(state >= 1 ? 63 : 64);
  controls.click->Tag = state > 0 ? 1 : 0;
  const ui::TImage* button = controls.button;
  controls.caption->Left = button->Left + (button->Width - controls.caption->Width) / 2;
}

void AcceleratorSwitch::Click() {
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  if (!selected || !window_.ActionMayStart()) return;
  const int index = window_.SelectedIndex();  // the list's item, for its accelerator mark
  // The installer names a disk by its position among the disks, which shifts when a disk
  // before it goes: the position is taken from the drive as it is found right now.
  target = TargetOf(*selected);
  window_.SetBusyOperation(kAcceleratorSwitch);
  window_.SetActionsBusy(true);
  // The switch may take minutes while the window's messages flow: it is withdrawn as well.
  controls.click->Visible = false;
  _HARD_DRIVE found;
  if (!window_.ReconfirmTarget(target, found)) {
    window_.SetActionsBusy(false);
    return;
  }
  const int n = found.InterfaceIndex;
  const bool switchOff = controls.click->Tag == 1;
  const int wanted = switchOff ? 0 : 1;
  const int answer = switchOff ? installer.Disable(n) : installer.Enable(n);
  if (Application->Terminated()) return;  // the window was closed meanwhile: nobody to ask
  const bool switched = answer == 1 && installer.State(n) == wanted;
  bool restart = false;
  if (switched) {
    if (static_cast<size_t>(index) < flags.size()) flags[index] = wanted;
    window_.ShowAcceleratorMarks();
    const int question = switchOff ? 68 : 66;
    restart = window_.ShowMessageBox(window_.Text(question), question, "No", "Yes", kQuestion);
  } else {
    const int failed = switchOff ? 69 : 67;
    window_.ShowMessageBox(window_.Text(failed), failed, "", "", kInformation);
  }
  RefreshTab();
  window_.SetActionsBusy(false);
  if (restart) {
    OS().RestartWindows();
    Application->Terminate();
  }
}
