// The RAM-cache accelerator's tab: whether the chosen drive may have it, its state, and the
// switch that turns it on or off for that drive through the installer.
#pragma once

#include <string>
#include <vector>

#include "app/maintenance/AcceleratorInstaller.h"
#include "app/maintenance/ActionWindow.h"
#include "maintenance/DriveTarget.h"
#include "ui/Image.h"
#include "ui/Label.h"

class AcceleratorSwitch {
 public:
  // The controls of the accelerator's page that it drives.
  struct Controls {
    ui::TLabel* click = nullptr;    // the button's click area: Tag 1 when the switch turns it off
    ui::TLabel* caption = nullptr;  // the button's caption, Enable or Disable
    ui::TImage* button = nullptr;   // the button, which the caption is centred on
  };
  static constexpr int kTab = 5;  // the page it lives on

  explicit AcceleratorSwitch(ActionWindow& window) : window_(window) {}
  AcceleratorSwitch(const AcceleratorSwitch&) = delete;
  AcceleratorSwitch& operator=(const AcceleratorSwitch&) = delete;

  // At start: the installer of the program's folder, and whether it can run on this system.
  void Load(const std::string& programFolder);
  // The page shown: why the accelerator is not offered, or what it does and the chosen
  // drive's state on the button. Nothing while another page is shown.
  void RefreshTab();
  // The button: switches the accelerator of the chosen drive, found again right before, and
  // offers the restart it needs.
  void Click();
  // Whether the switch is offered with the list's item `selectedIndex` chosen: for a drive
  // it is offered for, and only while it is off everywhere or on for that drive.
  bool MayOffer(int selectedIndex) const;

  Controls controls;
  AcceleratorInstaller installer;
  bool ready = false;      // the package can run on this system
  bool offered = false;    // the chosen drive is one the accelerator is offered for
  std::vector<int> flags;  // one per item of the drive list: 1 where the accelerator is on
  DriveTarget target;      // the switched drive, as found right before its switch

 private:
  ActionWindow& window_;
};
