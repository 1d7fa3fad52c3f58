// Every action that changes or writes to a drive reaches the drive the user chose or none:
// the target's match against a fresh scan, the question when the drive changed, and the
// list's rescans around device changes that come while a scan or an action runs.
#include <algorithm>
#include <atomic>

#include <nlohmann/json.hpp>

#include "maintenance/DriveTarget.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"
#include "tests/app/WaitHook.h"

using apptest::AppTest;
using apptest::kSecondButton;
using nlohmann::json;

namespace {

_HARD_DRIVE Record(const std::string& model, const std::string& serial, const std::string& path,
                   const std::string& bus, std::vector<std::string> roots) {
  _HARD_DRIVE drive;
  drive.Identify.model = model;
  drive.Identify.serialNumber = serial;
  drive.DevicePath = path;
  drive.BusName = bus;
  drive.CapacityBytes = 512110190592;
  for (const std::string& root : roots) {
    _VOLUME volume;
    volume.Name = "\\\\?\\Volume{" + root.substr(0, 1) + "}\\";
    volume.Paths = {root};
    drive.Volumes.push_back(volume);
  }
  drive.VolumeRoots = std::move(roots);
  return drive;
}

bool Asked(const std::vector<ui::TTaskDialogShown>& dialogs, const std::string& begins) {
  return std::any_of(dialogs.begin(), dialogs.end(), [&](const ui::TTaskDialogShown& shown) {
    return shown.Instruction.rfind(begins, 0) == 0;
  });
}

const char kChanged[] = "The drive you chose is no longer as it was";
const char kGone[] = "The drive you chose is no longer found";

int SecurityCommandsReceived(const char* id) {
  int count = 0;
  for (const auto& command : sim::Current().Disk(id)->drive.received)
    if (command.command >= 0xF1 && command.command <= 0xF6) ++count;
  return count;
}

}  // namespace

TEST(DriveTargetTest, MatchIsOneDriveOfTheModelAndSerialAsTheUserSawIt) {
  const _HARD_DRIVE halon = Record("Halon 512GB", "HL9K22B01337", "\\\\?\\sata#1", "SATA", {"F:\\"});
  const DriveTarget target = TargetOf(halon);
  struct Case {
    const char* label;
    std::vector<_HARD_DRIVE> drives;
    TargetSearch::Outcome outcome;
    std::vector<std::string> changes;
  };
  const _HARD_DRIVE other = Record("Brightwater BW2000 HDD", "BW0077123456", "\\\\?\\sata#2",
                                   "SATA", {"E:\\"});
  const _HARD_DRIVE twin = Record("Halon 512GB", "HL9K22B01337", "\\\\?\\usb#7", "USB", {"G:\\"});
  _HARD_DRIVE relettered = halon;
  relettered.Volumes[0].Paths = {"G:\\"};
  _HARD_DRIVE folderAdded = halon;
  folderAdded.Volumes[0].Paths.push_back("C:\\data\\");
  _HARD_DRIVE otherModel = halon;
  otherModel.Identify.model = "Halon 256GB";
  const Case cases[] = {
      {"unchanged among others", {other, halon}, TargetSearch::kFound, {}},
      {"padded texts of the drive", {Record("Halon 512GB  ", " HL9K22B01337", "\\\\?\\sata#1",
                                            "SATA", {"F:\\"})},
       TargetSearch::kFound, {}},
      {"gone", {other}, TargetSearch::kGone, {}},
      {"same serial, another model", {otherModel}, TargetSearch::kGone, {}},
      {"twin on another bus", {twin}, TargetSearch::kChanged,
       {"path: \\\\?\\sata#1 -> \\\\?\\usb#7", "bus: SATA -> USB", "volumes: F:\\ -> G:\\"}},
      {"letter moved", {relettered}, TargetSearch::kChanged, {"volumes: F:\\ -> G:\\"}},
      {"mounted in a folder as well", {folderAdded}, TargetSearch::kChanged,
       {"volumes: F:\\ -> F:\\ C:\\data\\"}},
      {"two drives answer", {halon, twin}, TargetSearch::kAmbiguous, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TargetSearch search = MatchTarget(c.drives, target);
    EXPECT_EQ(search.outcome, c.outcome);
    EXPECT_EQ(search.changes, c.changes);
  }
  // A drive without a serial number is never taken for the target.
  EXPECT_EQ(MatchTarget({Record("", "", "p", "SATA", {})}, TargetOf(Record("", "", "p", "SATA", {})))
                .outcome,
            TargetSearch::kGone);
}

// The chosen SATA Halon is pulled while the confirmation is open and a USB drive with the
// same model and serial number is plugged in: it is not erased without being asked about.
TEST_F(AppTest, TwinSwappedInDuringTheConfirmationIsAskedAboutAgain) {
  for (const int answer : {kSecondButton, ui::TTaskDialog::FirstButton}) {
    SCOPED_TRACE(answer == kSecondButton ? "No to the changed drive" : "Yes, then gone");
    apptest::UseMachine(apptest::DemoWith([](json& machine) {
      for (json& disk : machine["disks"])
        if (disk["id"] == "disk3") {
          disk["identify"]["model"] = "Halon 512GB";
          disk["identify"]["serial"] = "HL9K22B01337";
        }
    }));
    ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk3"));
    Start();
    const int halon = apptest::IndexOfModel(*form, "Halon");
    ASSERT_GE(halon, 0);
    form->cboDrives->SetItemIndex(halon);
    form->cboDrivesChange(nullptr);
    apptest::Settle(*form);
    dialogs.clear();
    ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
      dialogs.push_back(shown);
      if (shown.Instruction.find("Are you sure you want to do this?") != std::string::npos) {
        sim::PullDisk(sim::Current(), "disk1");
        sim::PlugDisk(sim::Current(), "disk3");
        return ui::TTaskDialog::FirstButton;  // Yes, format
      }
      if (shown.Instruction.rfind(kChanged, 0) == 0) {
        if (answer == ui::TTaskDialog::FirstButton) sim::PullDisk(sim::Current(), "disk3");
        return answer;
      }
      return ui::TTaskDialog::FirstButton;
    });
    form->lbFormatClick(nullptr);
    ASSERT_TRUE(Asked(dialogs, kChanged)) << "the changed drive was not asked about";
    const std::string& question = std::find_if(dialogs.begin(), dialogs.end(), [](auto& d) {
                                    return d.Instruction.rfind(kChanged, 0) == 0;
                                  })->Instruction;
    EXPECT_NE(question.find("bus: ATA -> USB"), std::string::npos) << question;
    EXPECT_NE(question.find("volumes: F:\\ -> G:\\"), std::string::npos) << question;
    EXPECT_EQ(SecurityCommandsReceived("disk3"), 0);
    EXPECT_EQ(form->secureFormat.worker, nullptr);
    EXPECT_EQ(form->busyOperation, kIdle);
    EXPECT_EQ(Asked(dialogs, "The drive you chose is no longer found, or another drive"),
              answer == ui::TTaskDialog::FirstButton)
        << "confirmed, then gone: the erase's own message";
    AppTest::TearDown();
    AppTest::SetUp();
  }
}

// A device change that comes while the list is being rebuilt is served by another rescan:
// the first disk, pulled while the scan waits for its EEPROM (its record already made), does
// not stay listed; and no action starts while the list is rebuilt.
TEST_F(AppTest, DrivePulledDuringARescanLeavesTheList) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  std::atomic<bool> pulled{false}, checked{false};
  {
    // Runs on the machine lane, inside the scan's first wait.
    apptest::WaitHook hook([&] {
      sim::PullDiskAndNotify("disk0");
      pulled = true;
      while (!checked) Sleep(5);  // the scan goes on once the window has been tried
    });
    form->RequestScan();
    ASSERT_TRUE(apptest::PumpUntil([&] { return pulled.load(); }));
    EXPECT_TRUE(form->scanning);
    form->lbScanClick(nullptr);  // the user clicks Scan while the list is rebuilt
    EXPECT_EQ(form->busyOperation, kIdle);
    EXPECT_EQ(form->lbScan->Tag, 0);
    checked = true;
    EXPECT_TRUE(apptest::Settle(*form));
  }
  EXPECT_TRUE(apptest::PumpUntil([&] { return apptest::IndexOfModel(*form, "QUORVAN ZR-256T3A") < 0; }))
      << "the device change during the rescan was dropped";
  EXPECT_GE(apptest::IndexOfModel(*form, "Brightwater"), 0);
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_TRUE(apptest::Settle(*form));
  EXPECT_TRUE(form->cboDrives->Enabled);
}

// After a rescan the chosen drive stays chosen; a selection change never ends a running
// action's busy state, and no second action starts beside it.
TEST_F(AppTest, SelectionSurvivesRescansAndNeverEndsAnAction) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  const int halon = apptest::IndexOfModel(*form, "Halon");
  ASSERT_GE(halon, 0);
  form->cboDrives->SetItemIndex(halon);
  form->cboDrivesChange(nullptr);
  apptest::Settle(*form);
  form->RequestScan();
  apptest::Settle(*form);
  ASSERT_GE(form->cboDrives->ItemIndex(), 0);
  EXPECT_EQ(form->Drives()[form->cboDrives->ItemIndex()].Identify.serialNumber.rfind("HL9K22B01337", 0),
            0u);

  form->busyOperation = kScanRead;  // a diagnostic scan runs
  form->SetActionsBusy(true);
  form->cboDrivesChange(nullptr);
  apptest::Settle(*form);
  EXPECT_EQ(form->busyOperation, kScanRead);
  EXPECT_FALSE(form->lbFormat->Visible);
  dialogs.clear();
  form->lbFormatClick(nullptr);
  EXPECT_TRUE(dialogs.empty()) << "a format started beside the scan";
  EXPECT_EQ(SecurityCommandsReceived("disk1"), 0);
}

// An action's end offers the actions again only where they belong: a drive of another
// maker chosen when it ends (the list changed under the action) is offered none.
TEST_F(AppTest, AnActionsEndOffersNothingToAnotherMakersDrive) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  form->cboDrives->SetItemIndex(apptest::IndexOfModel(*form, "Brightwater"));
  form->cboDrivesChange(nullptr);
  apptest::Settle(*form);
  ASSERT_FALSE(form->lbFormat->Visible);

  form->busyOperation = kScanRead;
  form->SetActionsBusy(true);
  form->SetActionsBusy(false);
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_TRUE(form->cboDrives->Enabled);
  for (const ui::TLabel* action : {form->lbFormat, form->lbUpdate, form->lbScan, form->lbVelocache})
    EXPECT_FALSE(action->Visible) << action->Name;
}
