// Secure format on the simulated demo PC: the frozen-state loop with a replug, the
// confirmation, the worker against the drive's security state machine, and its report.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "maintenance/SecureEraseThread.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "platform/sim/VolumeDevice.h"
#include "tests/app/AppTest.h"
#include "ui/Timer.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

using apptest::kSecondButton;
// The id is the simulated machine's key for the disk: it picks the JSON entry to change before
// start, and reaches the simulated drive through sim::Current().Disk afterwards.
const char* const kHalon = "disk1";  // the demo's second maker drive

// The demo PC with the Halon drive changed by `change`.
std::string DemoWithHalon(const std::function<void(json&)>& change) {
  // Only the disk entry whose "id" equals kHalon is passed to `change`. If no entry matches, the
  // demo machine is returned unchanged.
  return apptest::DemoWith([&](json& machine) {
    for (json& disk : machine["disks"])
      if (disk["id"] == kHalon) change(disk);
  });
}

// The identify data reports the security state as frozen, so a format click first meets the replug
// question before any confirmation.
std::string FrozenHalon() {
  return DemoWithHalon([](json& disk) { disk["identify"]["security"]["frozen"] = true; });
}

// Disk(id) is dereferenced as it comes, so the id must name a disk of the current machine.
sim::AtaDrive& Drive(const char* id) { return sim::Current().Disk(id)->drive; }

// Counts the ATA security feature set's commands (0xF1 SET PASSWORD up to 0xF6 DISABLE PASSWORD,
// which include 0xF2 UNLOCK and 0xF4 ERASE UNIT) in the drive's record of received commands. Zero
// means no security command reached it.
int SecurityCommandsReceived(const char* id) {
  int count = 0;
  for (const auto& command : Drive(id).received)
    if (command.command >= 0xF1 && command.command <= 0xF6) ++count;
  return count;
}

// Copies the texts in list order, so comparing two snapshots checks both the contents and the
// order.
std::vector<std::string> Items(const ui::TComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.Count(); ++i) items.push_back(box.Item(i));
  return items;
}

// ChooseHalon records halonIndex and itemsBefore, and ExpectUntouched compares against them, so
// StartOnHalon or ChooseHalon must run before ExpectUntouched.
class SecureFormatTest : public AppTest {
 protected:
  // Starts the window and selects the Halon drive as the user would.
  void StartOnHalon() {
    Start();
    // An ASSERT in a void helper returns from this helper only. On a failure ChooseHalon is
    // skipped, but the calling test goes on.
    ASSERT_FALSE(form->EndedDuringConstruction());
    ChooseHalon();
  }

  // Chooses the Halon drive in the list as the user would.
  void ChooseHalon() {
    // Reset first so an index from an earlier choice cannot survive. The loop tests the model as a
    // prefix (rfind at 0) and keeps the last match.
    halonIndex = -1;
    for (size_t i = 0; i < form->Drives().size(); ++i)
      if (form->Drives()[i].Identify.model.rfind("Halon", 0) == 0) halonIndex = static_cast<int>(i);
    ASSERT_GE(halonIndex, 0);
    form->cboDrives->SetItemIndex(halonIndex);
    // The change handler is called by hand after the index is set, as the user's pick would do.
    // Settle lets the work it queues finish before the list is snapshotted.
    form->cboDrivesChange(nullptr);
    apptest::Settle(*form);
    // Taken after settling, so the snapshot is the list as shown with the Halon chosen.
    itemsBefore = Items(*form->cboDrives);
  }

  // Pumps until the worker has reported (or `seconds` of real time have passed).
  void WaitForWorker(double seconds = 20) {
    // Real milliseconds. The unsigned subtraction stays right across a GetTickCount wrap. With the
    // default of 20 s the loop gives up after 20000 ms, and it ends earlier once the worker has
    // reported and is cleared.
    const DWORD start = GetTickCount();
    while (form->secureFormat.worker && GetTickCount() - start < seconds * 1000) apptest::Pump(20);
  }

  // Nothing happened: no security command was sent, no action is running, the list and selection
  // are as they were, no worker is kept, and the drive's data is not erased.
  void ExpectUntouched() {
    EXPECT_EQ(SecurityCommandsReceived(kHalon), 0);
    EXPECT_EQ(form->busyOperation, kIdle);
    EXPECT_EQ(Items(*form->cboDrives), itemsBefore);
    EXPECT_EQ(form->cboDrives->ItemIndex(), halonIndex);
    EXPECT_TRUE(form->cboDrives->Enabled);
    EXPECT_EQ(form->secureFormat.worker, nullptr);
    EXPECT_FALSE(Drive(kHalon).security.userDataErased);
  }

  // Stays -1 until ChooseHalon finds a Halon model in the list.
  int halonIndex = -1;
  std::vector<std::string> itemsBefore;
};

}  // namespace

TEST_F(SecureFormatTest, NoDriveSelectedDoesNothing) {
  apptest::UseMachine("demo");
  StartOnHalon();
  // The selection is cleared after choosing, so the click finds no drive to act on.
  form->cboDrives->SetItemIndex(-1);
  form->lbFormatClick(nullptr);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_EQ(SecurityCommandsReceived(kHalon), 0);
}

TEST_F(SecureFormatTest, FrozenDriveIsAskedForAReplugUntilItIsNoLongerFrozen) {
  apptest::UseMachine(FrozenHalon());
  StartOnHalon();
  ASSERT_TRUE(form->SelectedDrive()->Identify.frozen);
  // First "Continue" without a replug: still frozen, asked again. Then the user replugs
  // and presses "Continue"; the confirmation follows, answered No.
  int questions = 0;
  // Questions 1 and 2 get "Continue" and question 3 gets No. The replug happens inside question 2,
  // before its answer returns. Traced: the first Continue re-identifies a still-frozen drive, so
  // question 2 is asked. The drive is replugged and Continue pressed, so it is no longer frozen.
  // Question 3 is the confirmation, answered No.
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
    dialogs.push_back(shown);
    if (++questions == 2) sim::ReplugDisk(sim::Current(), kHalon);
    return questions <= 2 ? ui::TTaskDialog::FirstButton : kSecondButton;
  });
  form->lbFormatClick(nullptr);
  // Two replug questions and the confirmation.
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_NE(dialogs[0].Instruction.find("Please replug your drive to start Secure Format!"),
            std::string::npos);
  EXPECT_EQ(dialogs[0].Buttons, (std::vector<std::string>{"Continue", "Cancel"}));
  EXPECT_EQ(dialogs[1].Instruction, dialogs[0].Instruction);
  EXPECT_NE(dialogs[2].Instruction.find("Are you sure you want to do this?"), std::string::npos);
  EXPECT_FALSE(form->SelectedDrive()->Identify.frozen) << "the re-identify read the new state";
  ExpectUntouched();
}

TEST_F(SecureFormatTest, CancelOrNoLeavesEverythingUntouched) {
  struct Case {
    const char* name;
    bool frozen;
    // Fed to the fixture's queue of answers, one per question, in order.
    std::deque<int> answers;
    // The number of dialogs expected, counting the closing message in the third case.
    size_t questions;
  };
  const Case cases[] = {
      {"Cancel on the replug question", true, {kSecondButton}, 1},
      {"No on the confirmation", false, {kSecondButton}, 1},
      // Gone when "Continue" is pressed: the action ends with a message.
      {"replug question, drive gone on re-identify", true, {ui::TTaskDialog::FirstButton}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    answers = c.answers;
    apptest::UseMachine(c.frozen ? FrozenHalon() : std::string("demo"));
    StartOnHalon();
    // Only the third case answers "Continue". The disk is unplugged after the window has listed
    // it, so the re-identify after Continue fails and ends the action with a message, which is the
    // second dialog.
    if (c.answers.front() == ui::TTaskDialog::FirstButton)
      sim::Current().Disk(kHalon)->unplugged = true;  // still out when "Continue" is pressed
    form->lbFormatClick(nullptr);
    EXPECT_EQ(dialogs.size(), c.questions);
    // Plugged in again before the checks, so they see the disk present.
    sim::Current().Disk(kHalon)->unplugged = false;
    ExpectUntouched();
    // TearDown then SetUp gives the next case a fresh fixture and window inside the same loop.
    TearDown();
    SetUp();
  }
}

TEST_F(SecureFormatTest, SuccessfulEraseKeepsTheListAndSelectionAndErasesTheDrive) {
  // One second of real erase time keeps the worker alive long enough to observe the busy state
  // below.
  apptest::UseMachine(DemoWithHalon([](json& disk) { disk["security"]["eraseRealSeconds"] = 1.0; }));
  StartOnHalon();
  const std::vector<std::string> items = itemsBefore;
  // The drive's item shows its volume letters in brackets. The check below asserts these stay
  // after the erase.
  ASSERT_NE(items[halonIndex].find("["), std::string::npos) << "the Halon shows its letters";

  form->lbFormatClick(nullptr);
  ASSERT_EQ(dialogs.size(), 1u);  // the confirmation, answered Yes
  ASSERT_NE(form->secureFormat.worker, nullptr);
  // While the worker runs: the list is emptied and withdrawn, the close label hidden, and
  // the window's timers go on.
  EXPECT_EQ(form->busyOperation, kSecureFormat);
  EXPECT_EQ(form->cboDrives->Count(), 0);
  EXPECT_FALSE(form->cboDrives->Enabled);
  EXPECT_FALSE(form->lbClose->Visible);
  EXPECT_FALSE(form->lbFormat->Visible);
  int ticks = 0;
  // A 50 ms timer on the test's own thread. 400 ms of pumping gives about eight ticks if the
  // window's thread is not blocked by the erase. Requiring three leaves room for a slow machine.
  ui::TTimer watch(50, true);
  watch.OnTimer = [&](ui::TObject*) { ++ticks; };
  apptest::Pump(400);
  EXPECT_GE(ticks, 3) << "the window's thread kept pumping while the erase ran";
  EXPECT_NE(form->secureFormat.worker, nullptr) << "the erase takes a second of real time";
  WaitForWorker();
  // Stopped before the checks that follow, so no further ticks are counted.
  watch.Enabled = false;

  ASSERT_EQ(form->secureFormat.worker, nullptr);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].Instruction.find("Secure Format Completed !"), std::string::npos);
  // The list is compared with the pre-erase snapshot: the erase itself triggers no rescan.
  EXPECT_EQ(Items(*form->cboDrives), items) << "the old letters stay until a rescan";
  EXPECT_EQ(form->cboDrives->ItemIndex(), halonIndex);
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_TRUE(form->cboDrives->Enabled);
  EXPECT_TRUE(form->lbClose->Visible);
  const sim::SecurityState& security = Drive(kHalon).security;
  EXPECT_TRUE(security.userDataErased);
  EXPECT_FALSE(security.enabled);
  // Every command the drive received, security ones included, took the ATA pass-through route.
  for (const auto& command : Drive(kHalon).received)
    EXPECT_EQ(command.route, "ATA_PASS_THROUGH_DIRECT");
}

TEST_F(SecureFormatTest, FailedEraseShowsText17AndTakesTheTemporaryPasswordOff) {
  apptest::UseMachine("demo");
  StartOnHalon();
  // A Reject fault on 0xF4 refuses every ERASE UNIT sent to the Halon, so the erase fails while
  // the earlier password step succeeds.
  sim::FaultRule reject;
  reject.kind = sim::FaultKind::Reject;
  reject.command = 0xF4;  // SECURITY ERASE UNIT, both attempts
  sim::Current().Disk(kHalon)->faults.Add(reject);

  form->lbFormatClick(nullptr);
  WaitForWorker();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].Instruction.find("Secure Format Failed !"), std::string::npos);
  EXPECT_EQ(dialogs[1].Icon, ui::TTaskDialogIcon::Error);
  const sim::SecurityState& security = Drive(kHalon).security;
  EXPECT_FALSE(security.userDataErased);
  // After the failure the password set for the erase must be taken off again, leaving security
  // disabled.
  EXPECT_FALSE(security.enabled) << "the temporary user password was left on the drive";
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_EQ(form->cboDrives->ItemIndex(), halonIndex);
}

TEST_F(SecureFormatTest, ClosingWhileTheEraseRunsWaitsForTheWorker) {
  apptest::UseMachine(DemoWithHalon([](json& disk) { disk["security"]["eraseRealSeconds"] = 1.0; }));
  StartOnHalon();
  form->lbFormatClick(nullptr);
  ASSERT_NE(form->secureFormat.worker, nullptr);
  // The close is asked for while the worker is still erasing.
  form->CloseKestrel1Click(nullptr);  // the tray menu's close
  ui::Application->MainForm = nullptr;
  // Destroying the window must wait for the worker. The checks below see the erase completed and
  // the password removed.
  form.reset();  // what the program does after its message loop ended
  EXPECT_TRUE(Drive(kHalon).security.userDataErased) << "the erase ran to its end";
  EXPECT_FALSE(Drive(kHalon).security.enabled);
  // Only the confirmation was shown; the worker's end put up no report.
  EXPECT_EQ(dialogs.size(), 1u) << "no report over a window that is gone";
}

// The flags come from an exact, case-sensitive match on the bus text. "SAS" sets usb, "scsi" and
// "RAID-Intel" set nothing, and portIo is never set for these texts.
TEST(SecureEraseRequestTest, BusFlagsFromTheExactBusText) {
  struct Case {
    const char* bus;
    bool scsi, usb, raid;
  };
  const Case cases[] = {
      {"SCSI", true, false, false},  {"USB", false, true, false},
      {"SAS", false, true, false},   {"RAID", false, false, true},
      {"RAID-Intel", false, false, false}, {"SATA", false, false, false},
      {"scsi", false, false, false}, {"ATA", false, false, false},
  };
  for (const Case& c : cases) {
    _HARD_DRIVE drive;
    drive.BusName = c.bus;
    // Only the address is checked: the request must carry the same pointer it was given.
    volatile uint8_t result = 7;
    const SecureEraseRequest request = SecureEraseRequestFor(nullptr, &drive, &result);
    EXPECT_EQ(request.scsi, c.scsi) << c.bus;
    EXPECT_EQ(request.usb, c.usb) << c.bus;
    EXPECT_EQ(request.raid, c.raid) << c.bus;
    EXPECT_FALSE(request.portIo) << c.bus;
    EXPECT_EQ(request.drive, &drive);
    EXPECT_EQ(request.result, &result);
  }
}

// ---- The erase reaches only the drive the user chose, under the timing of a real PC.

namespace {

// Writes an identify text field as a drive stores it (two characters a word, swapped).
void PutIdentifyText(std::array<uint8_t, 512>& identify, int firstWord, int words,
                     const std::string& text) {
  // ATA identify text keeps two characters a word with the bytes swapped. i ^ 1 puts each pair in
  // reverse order: for word 10, character 0 goes to byte 21 and character 1 to byte 20. Text
  // shorter than 2 * words is padded with spaces, and longer text is cut. For the 10-word serial
  // field, the 12-character serial below is followed by 8 spaces.
  for (int i = 0; i < 2 * words; ++i) {
    const char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
    identify[2 * firstWord + (i ^ 1)] = static_cast<uint8_t>(c);
  }
}

// Another drive of the same model in the Halon's slot: its paths, another serial number.
void PutAnotherHalonInItsSlot() {
  // The simulation lock is held while both serials change, so no other thread reads the drive
  // halfway through.
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::DiskDeviceModel* disk = sim::Current().Disk(kHalon);
  // The serial is changed both in the identify data and in the storage description, so both places
  // the simulation keeps it agree on the new drive.
  PutIdentifyText(disk->drive.identify, 10, 10, "HL9K22B09999");
  disk->storage.serial = "HL9K22B09999";
}

int SecurityCommandsOnAnyDrive() {
  int count = 0;
  // The five ids of the machines used here. Drive() needs each of them to exist.
  for (const char* id : {"disk0", "disk1", "disk2", "disk3", "disk4"})
    count += SecurityCommandsReceived(id);
  return count;
}

sim::VolumeDevice& Volume(const char* letter) {
  // Volumes are found by "volume " plus the letter. The result is dereferenced, so the volume must
  // exist on the machine.
  auto* volume =
      dynamic_cast<sim::VolumeDevice*>(sim::Current().FindById(std::string("volume ") + letter));
  EXPECT_NE(volume, nullptr) << letter;
  return *volume;
}

// A message as written: the line feeds of the wrapping taken out.
std::string Unwrapped(std::string text) {
  // Erase-remove drops every line feed and shrinks the string.
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// True if any message, with its wrapping removed, contains `part`.
bool Shown(const std::vector<std::string>& messages, const std::string& part) {
  for (const std::string& text : messages)
    if (Unwrapped(text).find(part) != std::string::npos) return true;
  return false;
}

// The same test on a single dialog's instruction.
bool Says(const ui::TTaskDialogShown& shown, const std::string& part) {
  return Unwrapped(shown.Instruction).find(part) != std::string::npos;
}

}  // namespace

TEST_F(SecureFormatTest, ReplugWhileAskedErasesTheChosenDriveAndTheRescanWaits) {
  // Frozen, so the replug question comes first. Half a second of erase time keeps the run short.
  apptest::UseMachine(DemoWithHalon([](json& disk) {
    disk["identify"]["security"]["frozen"] = true;
    disk["security"]["eraseRealSeconds"] = 0.5;
  }));
  StartOnHalon();
  form->FormActivate();  // device changes are handled from here on
  // The user replugs the drive as asked, with Windows telling every window, and takes
  // their time before "Continue": the rescan timer runs inside the question.
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
    dialogs.push_back(shown);
    // Only the first question replugs. The two 1.5 s pumps give the rescan timer time to fire
    // while the question is still open.
    if (dialogs.size() == 1) {
      EXPECT_TRUE(sim::PullDiskAndNotify(kHalon));
      apptest::Pump(1500);
      EXPECT_TRUE(sim::PlugDiskAndNotify(kHalon));
      apptest::Pump(1500);
      EXPECT_EQ(Items(*form->cboDrives), itemsBefore) << "no rescan while a question is open";
    }
    return ui::TTaskDialog::FirstButton;
  });
  form->lbFormatClick(nullptr);
  ASSERT_EQ(dialogs.size(), 2u);
  // The confirmation names the drive and leaves Enter on No.
  const ui::TTaskDialogShown& confirmation = dialogs[1];
  EXPECT_NE(confirmation.Instruction.find("Are you sure you want to do this?"), std::string::npos);
  EXPECT_NE(confirmation.Instruction.find("Halon 512GB"), std::string::npos);
  EXPECT_NE(confirmation.Instruction.find("HL9K22B01337"), std::string::npos);
  EXPECT_NE(confirmation.Instruction.find("512 GB"), std::string::npos);
  EXPECT_NE(confirmation.Instruction.find("[F:]"), std::string::npos);
  // The confirmation leaves its default on No, so Enter alone does not start the erase.
  EXPECT_EQ(confirmation.DefaultButton, kSecondButton);

  WaitForWorker();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_NE(dialogs[2].Instruction.find("Secure Format Completed !"), std::string::npos);
  EXPECT_TRUE(Drive(kHalon).security.userDataErased);
  // The system disk received no security command while the chosen drive was erased.
  EXPECT_EQ(SecurityCommandsReceived("disk0"), 0) << "the system disk was reached";
  EXPECT_FALSE(Drive("disk0").security.userDataErased);
  EXPECT_EQ(form->cboDrives->ItemIndex(), halonIndex);
  // The rescan that waited runs now: the erased drive stays selected.
  const DWORD start = GetTickCount();
  while (form->tmrRescan.Enabled && GetTickCount() - start < 5000) apptest::Pump(50);
  EXPECT_FALSE(form->tmrRescan.Enabled);
  EXPECT_EQ(form->cboDrives->ItemIndex(), halonIndex);
}

TEST_F(SecureFormatTest, AnotherDriveInTheSlotEndsWithAMessageAndNothingIsSent) {
  apptest::UseMachine(FrozenHalon());
  StartOnHalon();
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
    dialogs.push_back(shown);
    if (dialogs.size() == 1) {  // the replug brings another drive into the same slot
      // The swap is made without notifying windows. Only the program's own re-identify after
      // "Continue" can see the other serial number.
      sim::PullDisk(sim::Current(), kHalon);
      PutAnotherHalonInItsSlot();
      sim::PlugDisk(sim::Current(), kHalon);
    }
    return ui::TTaskDialog::FirstButton;
  });
  form->lbFormatClick(nullptr);
  ASSERT_EQ(dialogs.size(), 2u) << "the replug question, then the end";
  EXPECT_TRUE(Says(dialogs[1], "The drive you chose is no longer found"));
  EXPECT_EQ(dialogs[1].Icon, ui::TTaskDialogIcon::Error);
  // The check covers every disk, so the other drive in the slot got nothing either.
  EXPECT_EQ(SecurityCommandsOnAnyDrive(), 0);
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_EQ(form->secureFormat.worker, nullptr);
}

TEST_F(SecureFormatTest, TheSystemDiskAndLockedVolumesAreRefused) {
  struct Case {
    const char* name;
    std::string machine;
    const char* model;     // the drive chosen
    const char* message;   // part of the one message shown
  };
  const Case cases[] = {
      {"the Windows folder's volume", "demo", "QUORVAN ZR-256T3A",
       "does not format the drive Windows runs from: volume C:"},
      {"a page file on the Halon",
       apptest::DemoWith([](json& machine) {
         // A page file listed on F: makes the Halon's volume one that Windows runs from.
         machine["registry"]
                ["HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"]
                ["ExistingPageFiles"] = {"\\??\\C:\\pagefile.sys", "\\??\\F:\\pagefile.sys"};
       }),
       "Halon 512GB", "does not format the drive Windows runs from: volume F:"},
      {"the Windows volume without a device number",
       apptest::DemoWith([](json& machine) {
         // The ioctl fault fails IOCTL_STORAGE_GET_DEVICE_NUMBER on C: only, so the system volume
         // must be recognised another way.
         for (json& volume : machine["volumes"])  // IOCTL_STORAGE_GET_DEVICE_NUMBER fails
           if (volume["root"] == "C:\\")
             volume["faults"] = {{{"site", "ioctl"}, {"ioctl", 0x2D1080}}};
       }),
       "QUORVAN ZR-256T3A", "does not format the drive Windows runs from: volume C:"},
      {"a Windows volume spanning two disks: the first", "spanned-windows", "QUORVAN ZR-256T3A",
       "it holds a part of volume C:"},
      {"a Windows volume spanning two disks: the second", "spanned-windows", "Halon 512GB",
       "it holds a part of volume C:"},
      {"the system partition on another disk, without a letter", "boot-elsewhere",
       "Brightwater", "it holds a part of volume \\\\?\\Volume{b0075a00"},
      {"the Windows volume's disks unknown",
       apptest::DemoWith([](json& machine) {
         // Here IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS fails on C:, and the refusal says the Windows
         // disks cannot be told.
         for (json& volume : machine["volumes"])  // IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS fails
           if (volume["root"] == "C:\\")
             volume["faults"] = {{{"site", "ioctl"}, {"ioctl", 0x560000}}};
       }),
       "Halon 512GB", "while it cannot tell which disks Windows runs from"},
      {"another volume's disks unknown: it may lie on the Halon",
       apptest::DemoWith([](json& machine) {
         // The same fault on E: leaves open whether E: lies on the Halon, which is enough to
         // refuse.
         for (json& volume : machine["volumes"])
           if (volume["root"] == "E:\\")
             volume["faults"] = {{{"site", "ioctl"}, {"ioctl", 0x560000}}};
       }),
       "Halon 512GB", "while it cannot tell which disks volume E: lies on"},
      {"files open on the Halon's volume",
       apptest::DemoWith([](json& machine) {
         for (json& volume : machine["volumes"])
           if (volume["root"] == "F:\\") volume["openFiles"] = true;
       }),
       "Halon 512GB", "Volume F: cannot be locked because files on it are open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    apptest::UseMachine(c.machine);
    Start();
    int index = -1;
    for (size_t i = 0; i < form->Drives().size(); ++i)
      if (form->Drives()[i].Identify.model.rfind(c.model, 0) == 0) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    form->cboDrives->SetItemIndex(index);
    form->cboDrivesChange(nullptr);
    apptest::Settle(*form);
    // Cleared again after choosing, since choosing may show its own dialogs; only the format
    // click's messages are counted.
    dialogs.clear();
    form->lbFormatClick(nullptr);
    const std::vector<std::string> messages = Messages();
    // On a failure the last message is printed, to show what was said instead.
    EXPECT_TRUE(Shown(messages, c.message)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(dialogs.back().Icon, ui::TTaskDialogIcon::Error);
    EXPECT_EQ(SecurityCommandsOnAnyDrive(), 0);
    EXPECT_EQ(form->busyOperation, kIdle);
    EXPECT_EQ(form->secureFormat.worker, nullptr);
    // F: must hold no lock afterwards, whichever drive was chosen.
    EXPECT_EQ(Volume("F:").lockedBy, 0u) << "no lock is kept";
    TearDown();
    SetUp();
  }
}

TEST_F(SecureFormatTest, VolumesStayLockedAndDismountedWhileTheEraseRuns) {
  apptest::UseMachine(DemoWithHalon([](json& disk) { disk["security"]["eraseRealSeconds"] = 1.0; }));
  StartOnHalon();
  // Taken before the click. Equal counts after the worker ends mean every handle the erase opened
  // was closed.
  const size_t handlesBefore = sim::Current().OpenHandleCount();
  form->lbFormatClick(nullptr);
  ASSERT_NE(form->secureFormat.worker, nullptr);
  // While the erase runs, the Halon's volume is held locked and dismounted.
  EXPECT_NE(Volume("F:").lockedBy, 0u);
  EXPECT_TRUE(Volume("F:").dismounted);
  EXPECT_EQ(Volume("C:").lockedBy, 0u) << "only the chosen drive's volumes";
  WaitForWorker();
  ASSERT_EQ(form->secureFormat.worker, nullptr);
  EXPECT_TRUE(Drive(kHalon).security.userDataErased);
  EXPECT_EQ(Volume("F:").lockedBy, 0u) << "the lock goes with the erase";
  EXPECT_EQ(sim::Current().OpenHandleCount(), handlesBefore);
}

// The whole way of a drive an erase left locked: the erase cut short by pulling the drive,
// a restart, the drive recognised, unlocked with the user's consent, and erased.
TEST_F(SecureFormatTest, EraseCutShortByAReplugIsRecoveredAfterARestart) {
  apptest::UseMachine(DemoWithHalon([](json& disk) { disk["security"]["eraseRealSeconds"] = 1.5; }));
  StartOnHalon();
  form->FormActivate();
  form->lbFormatClick(nullptr);
  ASSERT_NE(form->secureFormat.worker, nullptr);
  // 300 ms into a 1.5 s erase, the worker is inside ERASE UNIT when the drive is pulled.
  apptest::Pump(300);
  ASSERT_TRUE(sim::PullDiskAndNotify(kHalon));  // during ERASE UNIT
  apptest::Pump(100);
  ASSERT_TRUE(sim::PlugDiskAndNotify(kHalon));
  WaitForWorker();
  ASSERT_EQ(form->secureFormat.worker, nullptr);
  EXPECT_TRUE(Shown(Messages(), "Secure Format Failed !"));
  {
    const sim::SecurityState& security = Drive(kHalon).security;
    // The pull leaves the drive locked with the password set for the erase.
    ASSERT_TRUE(security.enabled && security.locked) << "the drive came back locked";
    EXPECT_FALSE(security.userDataErased);
  }

  // The program is started again.
  TearDown();
  SetUp();
  dialogs.clear();
  // The first dialog asks, with No as default, and is answered yes. The second reports the unlock,
  // done with the password the program had set.
  StartOnHalon();  // choosing the Halon tells the user and asks
  ASSERT_GE(dialogs.size(), 2u);
  EXPECT_TRUE(Says(dialogs[0], "This drive is locked with a password")) << dialogs[0].Instruction;
  EXPECT_TRUE(Says(dialogs[0], "HL9K22B01337"));
  EXPECT_EQ(dialogs[0].DefaultButton, kSecondButton);
  EXPECT_TRUE(Says(dialogs[1], "The drive is unlocked")) << dialogs[1].Instruction;
  EXPECT_FALSE(Drive(kHalon).security.locked);
  EXPECT_FALSE(Drive(kHalon).security.enabled) << "the temporary password is gone";

  dialogs.clear();
  form->lbFormatClick(nullptr);
  WaitForWorker();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].Instruction.find("Secure Format Completed !"), std::string::npos);
  EXPECT_TRUE(Drive(kHalon).security.userDataErased);
  EXPECT_FALSE(Drive(kHalon).security.enabled);
}

TEST_F(SecureFormatTest, ADriveLockedByAnotherPasswordIsLeftLocked) {
  struct Case {
    const char* name;
    bool countExpired;
    std::deque<int> answers;
    // The number of 0xF2 UNLOCK commands the drive must receive.
    int unlockAttempts;
  };
  // With No, nothing is sent or told. With Continue, one unlock is tried with the program's own
  // password and refused. With the drive's attempt count expired, no unlock is asked for or sent,
  // but the user is told.
  const Case cases[] = {
      {"the user says No", false, {kSecondButton}, 0},
      {"one attempt, refused", false, {ui::TTaskDialog::FirstButton}, 1},
      {"no attempt left", true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    answers = c.answers;
    apptest::UseMachine(DemoWithHalon([&](json& disk) {
      disk["identify"]["security"]["enabled"] = true;
      disk["identify"]["security"]["locked"] = true;
      disk["identify"]["security"]["countExpired"] = c.countExpired;
      disk["security"]["userPassword"] = "owner-secret";
    }));
    StartOnHalon();
    const std::vector<std::string> messages = Messages();
    // The message appears exactly when an attempt was made or none was left.
    EXPECT_EQ(Shown(messages, "locked with a password that Kestrel did not set"),
              c.unlockAttempts > 0 || c.countExpired);
    int unlocks = 0;
    // Each comparison adds 1 for an unlock command and 0 for any other.
    for (const auto& command : Drive(kHalon).received) unlocks += command.command == 0xF2;
    EXPECT_EQ(unlocks, c.unlockAttempts);
    EXPECT_TRUE(Drive(kHalon).security.locked);
    EXPECT_TRUE(Drive(kHalon).security.enabled);
    // Chosen again: not asked again in this run.
    const size_t shown = dialogs.size();
    form->cboDrivesChange(nullptr);
    apptest::Settle(*form);
    EXPECT_EQ(dialogs.size(), shown);
    TearDown();
    SetUp();
  }
}

// A locked drive chosen while another action runs is asked about only once that action is
// over: no question about a drive opens in the middle of another action.
TEST_F(SecureFormatTest, ALockedDriveIsAskedAboutOnlyWhileNoActionRuns) {
  apptest::UseMachine(DemoWithHalon([](json& disk) {
    disk["identify"]["security"]["enabled"] = true;
    disk["identify"]["security"]["locked"] = true;
    disk["security"]["userPassword"] = "owner-secret";
  }));
  Start();
  ASSERT_FALSE(form->EndedDuringConstruction());
  dialogs.clear();
  answers = {kSecondButton};  // No, when asked
  // busyOperation is set by hand to stand for a scan or a firmware update in progress.
  for (const BusyOperation running : {kScanRead, kFirmwareUpdate}) {
    SCOPED_TRACE(running);
    form->busyOperation = running;
    ChooseHalon();
    // The streamed front() is evaluated only on a failure, when the list is not empty.
    EXPECT_TRUE(dialogs.empty()) << dialogs.front().Instruction;
  }
  form->busyOperation = kIdle;
  // Back to idle, the same choice now asks; the queued No leaves the drive locked.
  ChooseHalon();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(Says(dialogs[0], "This drive is locked with a password")) << dialogs[0].Instruction;
  EXPECT_TRUE(Drive(kHalon).security.locked);
}

// A volume mounted in a folder only, on the chosen drive: named in the confirmation, locked
// and dismounted with the lettered one while the erase runs.
TEST_F(SecureFormatTest, AFolderMountedVolumeIsNamedAndLocked) {
  apptest::UseMachine("boot-elsewhere");
  StartOnHalon();
  form->lbFormatClick(nullptr);
  ASSERT_FALSE(dialogs.empty());
  // The confirmation lists the folder mount point next to the letter, within one pair of brackets.
  EXPECT_TRUE(Says(dialogs[0], "[F: C:\\data\\]")) << Unwrapped(dialogs[0].Instruction);
  WaitForWorker();
  EXPECT_TRUE(Drive(kHalon).security.userDataErased);
  bool folderLocked = false, letterLocked = false;
  // Log lines are compared whole, so each volume must be reported locked and dismounted in exactly
  // these words.
  for (const auto& line : form->commandLog) {
    folderLocked |= line.message == "Volume C:\\data\\ locked and dismounted";
    letterLocked |= line.message == "Volume F: locked and dismounted";
  }
  EXPECT_TRUE(folderLocked);
  EXPECT_TRUE(letterLocked);
}
