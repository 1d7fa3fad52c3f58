// The accelerator installer through the whole real path under Wine: our test installer
// (tests/app/installvc) enciphered into the package files, deciphered by the window into a
// fresh folder of the temporary folder, started, answered, ended and removed.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "disklib/system/OS.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;

namespace {

using apptest::kSecondButton;

std::string OwnFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process starts the simulated machine saw, and whether one was ended.
std::vector<std::string> ProcessEvents() {
  std::vector<std::string> events;
  for (const auto& entry : sim::Current().journal)
    // The dashboard's TRIM query starts fsutil at every selection; it is not the installer.
    if (entry.device == "process" && entry.event.find("fsutil.exe") == std::string::npos)
      events.push_back(entry.event);
  return events;
}

class AcceleratorTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The program's folder: a copy of the built package, so that a test may take files out.
    folder = std::string(temp) + "kestrel-accelerator-test-" + std::to_string(GetCurrentProcessId()) +
             "-" + std::to_string(GetTickCount()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    // A temporary folder of this test's own: other test programs sharing the Wine prefix
    // make installer folders in the shared one.
    for (const char* name : {"TMP", "TEMP"}) {
      char value[MAX_PATH] = {};
      savedTemp.push_back(GetEnvironmentVariableA(name, value, MAX_PATH) ? value : "");
    }
    tempFolder = folder + "temp\\";
    CreateDirectoryA(tempFolder.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", tempFolder.c_str());
    SetEnvironmentVariableA("TEMP", tempFolder.c_str());
    for (const char* name :
         {"data.dat", "kestrel_x64.res", "kestrel_x86.res", "kestrel_x64.dll", "kestrel_x86.dll"})
      CopyFileA((OwnFolder() + "package\\" + name).c_str(), (folder + name).c_str(), FALSE);
    programPath = folder + "kestrel.exe";
    statePath = folder + "installvc-state.txt";
    SetEnvironmentVariableA("KESTREL_INSTALLVC_STATE", statePath.c_str());
    apptest::UseMachine("demo");
  }

  void TearDown() override {
    AppTest::TearDown();
    SetEnvironmentVariableA("KESTREL_INSTALLVC_STATE", nullptr);
    for (const char* name : {"data.dat", "kestrel_x64.res", "kestrel_x86.res", "kestrel_x64.dll",
                             "kestrel_x86.dll", "installvc-state.txt", "installvc-state.txt.log"})
      DeleteFileA((folder + name).c_str());
    SetEnvironmentVariableA("TMP", savedTemp[0].empty() ? nullptr : savedTemp[0].c_str());
    SetEnvironmentVariableA("TEMP", savedTemp[1].empty() ? nullptr : savedTemp[1].c_str());
    RemoveDirectoryA(tempFolder.c_str());
    RemoveDirectoryA(folder.c_str());
  }

  void WriteState(const std::string& text) { std::ofstream(statePath) << text; }
  std::string InstallerLog() { return ReadText(statePath + ".log"); }

  // Folders of the temporary folder that the program made for its installer.
  std::vector<std::string> InstallerFolders() {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((tempFolder + "kestrel-*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      found.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
  }

  int MakerDriveIndex() const {
    for (size_t i = 0; i < form->Drives().size(); ++i)
      if (form->IsSupported(form->Drives()[i])) return static_cast<int>(i);
    return -1;
  }

  std::string tempFolder, folder, statePath;
  std::vector<std::string> savedTemp;  // TMP and TEMP as they were
};

}  // namespace

TEST_F(AcceleratorTest, EachSwitchRunsTheDecipheredInstallerAndGivesItsExitCode) {
  WriteState("check 0\non 7\n");
  Start();
  ASSERT_FALSE(form->EndedDuringConstruction());
  EXPECT_TRUE(form->accelerator.ready) << InstallerLog();
  struct Case {
    const char* tail;
    int expected;
  };
  const Case cases[] = {{"/s 7", 1}, {"/s 3", 0}, {"/e 3", 1}, {"/s 3", 1},
                        {"/d 7", 1}, {"/s 7", 0}, {"/x", 2}};
  for (const Case& c : cases) {
    const size_t started = ProcessEvents().size();
    EXPECT_EQ(form->accelerator.installer.Run(c.tail), c.expected) << c.tail;
    const std::vector<std::string> events = ProcessEvents();
    ASSERT_EQ(events.size(), started + 1) << c.tail;
    // "start "<temp>kestrel-<random>\installvc.exe" <tail>"
    const std::string& line = events.back();
    EXPECT_EQ(line.rfind("start \"" + tempFolder + "kestrel-", 0), 0u) << line;
    EXPECT_NE(line.find("\\installvc.exe\" " + std::string(c.tail)), std::string::npos) << line;
  }
  EXPECT_TRUE(InstallerFolders().empty()) << "installer, companion and folder are removed";
  // Every call had a folder of its own.
  std::vector<std::string> lines = ProcessEvents();
  EXPECT_NE(lines[lines.size() - 1].substr(0, lines[lines.size() - 1].find("installvc")),
            lines[lines.size() - 2].substr(0, lines[lines.size() - 2].find("installvc")));
}

TEST_F(AcceleratorTest, CheckAnswerDecidesReadiness) {
  WriteState("check 3\n");
  Start();
  EXPECT_FALSE(form->accelerator.ready);
  EXPECT_EQ(InstallerLog(), "/c\n") << "no state is asked of a package that cannot run";
}

TEST_F(AcceleratorTest, InstallerStillRunningAfterFiveSecondsIsEndedAndGivesNoAnswer) {
  WriteState("check 0\n");
  Start();
  WriteState("check 0\ndelay 60\non 7\n");
  const DWORD before = GetTickCount();
  EXPECT_EQ(form->accelerator.installer.State(7), -1) << "259 would read as \"on\"";
  EXPECT_GE(GetTickCount() - before, 4900u);
  const std::vector<std::string> events = ProcessEvents();
  EXPECT_EQ(events.back().rfind("terminated ", 0), 0u);
  EXPECT_TRUE(InstallerFolders().empty()) << "its files could go once it had ended";
}

TEST_F(AcceleratorTest, MissingPackageForThisSystemGivesMinusOne) {
  if (!OS::IsNative64()) GTEST_SKIP() << "a 64-bit system is needed";
  DeleteFileA((folder + "kestrel_x64.res").c_str());
  WriteState("check 0\n");
  Start();
  EXPECT_FALSE(form->accelerator.ready);
  EXPECT_EQ(form->accelerator.installer.State(1), -1);
  EXPECT_TRUE(ProcessEvents().empty()) << "the x86 package is not used on 64-bit Windows";
}

TEST_F(AcceleratorTest, UninstallOnStartEndsWithoutShowingTheWindow) {
  struct Case {
    const char* name;
    const char* state;
    bool ready;
  };
  const Case cases[] = {{"package ready", "check 0\non 7\n", true},
                        {"package not ready", "check 1\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apptest::UseMachine("demo");
    WriteState(c.state);
    std::remove((statePath + ".log").c_str());
    Start({"/u"});
    EXPECT_EQ(form->EndedDuringConstruction(), c.ready);
    const std::string log = InstallerLog();
    EXPECT_EQ(log.find("/u") != std::string::npos, c.ready) << log;
    if (c.ready) {
      EXPECT_FALSE(form->Visible());
      EXPECT_TRUE(form->Drives().empty()) << "no scan after the uninstall";
      EXPECT_NE(ReadText(statePath).find("uninstalled 1"), std::string::npos);
      EXPECT_NE(ProcessEvents().back().find("installvc.exe\" /u"), std::string::npos);
    }
    AppTest::TearDown();
    AppTest::SetUp();
  }
}

TEST_F(AcceleratorTest, SwitchingOnWhenTheStateStaysOffShowsText67) {
  WriteState("check 0\nenable-takes 0\n");
  Start();
  const int index = MakerDriveIndex();
  ASSERT_GE(index, 0);
  form->cboDrives->SetItemIndex(index);
  form->accelerator.offered = true;
  form->lbVelocache->Tag = 0;
  dialogs.clear();
  form->lbVelocacheClick(nullptr);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs[0].Instruction.find("Velocache failed to enable!"), std::string::npos);
  EXPECT_EQ(form->accelerator.flags[index], 0);
  EXPECT_EQ(form->busyOperation, kIdle);
  const std::string log = InstallerLog();
  const int n = form->Drives()[index].InterfaceIndex;
  EXPECT_NE(log.find("/e " + std::to_string(n) + "\n/s " + std::to_string(n)), std::string::npos)
      << log;
}

TEST_F(AcceleratorTest, SwitchQuestionsAndTheRestartReachTheMachine) {
  struct Case {
    const char* name;
    int tag;
    bool restart;
    const char* question;
    int flag;
  };
  const Case cases[] = {
      {"enable, restart now", 0, true, "Velocache successfully enabled.", 1},
      {"enable, restart later", 0, false, "Velocache successfully enabled.", 1},
      {"disable, restart now", 1, true, "Velocache is now disabled.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apptest::UseMachine("demo");
    Start();
    const int index = MakerDriveIndex();
    ASSERT_GE(index, 0);
    const int n = form->Drives()[index].InterfaceIndex;
    WriteState("check 0\n" + std::string(c.tag == 1 ? "on " + std::to_string(n) + "\n" : ""));
    form->cboDrives->SetItemIndex(index);
    form->accelerator.offered = true;
    form->lbVelocache->Tag = c.tag;
    dialogs.clear();
    answers = {c.restart ? ui::TTaskDialog::FirstButton : kSecondButton};
    form->lbVelocacheClick(nullptr);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].Instruction.find(c.question), std::string::npos);
    EXPECT_EQ(dialogs[0].Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(form->accelerator.flags[index], c.flag);
    bool restarted = false;
    for (const auto& entry : sim::Current().journal)
      restarted |= entry.device == "windows" && entry.event.find("ExitWindowsEx") == 0;
    EXPECT_EQ(restarted, c.restart);
    MSG quit;
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE, c.restart)
        << "the application ends after asking for the restart";
    AppTest::TearDown();
    AppTest::SetUp();
  }
}

TEST_F(AcceleratorTest, TabShowsTheOfferTheRequirementsOrTheState) {
  WriteState("check 0\n");
  Start();
  const int index = MakerDriveIndex();
  form->cboDrives->SetItemIndex(index);

  form->currentTab = 5;
  form->accelerator.offered = false;
  form->accelerator.RefreshTab();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].Instruction.find("Velocache only supports"), std::string::npos);

  form->currentTab = 5;
  form->accelerator.offered = true;
  form->accelerator.ready = false;
  form->accelerator.RefreshTab();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].Instruction.find("Windows 7 Service Pack 1"), std::string::npos);
  EXPECT_EQ(dialogs[1].Instruction.find("Windows 7 Service Pack 1 Service"), std::string::npos);

  form->currentTab = 5;
  form->accelerator.ready = true;
  WriteState("check 0\non " + std::to_string(form->Drives()[index].InterfaceIndex) + "\n");
  form->accelerator.RefreshTab();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_NE(dialogs[2].Instruction.find("Velocache acceleration effect"), std::string::npos);
  EXPECT_EQ(form->lbVelocacheW->Caption.get(), "Disable");
  EXPECT_EQ(form->lbVelocache->Tag, 1);
}

// The switch is offered for a drive the accelerator is offered for, on a system that can run
// it, and only while it is off everywhere or on for the chosen drive: one drive has it at most.
TEST_F(AcceleratorTest, TheSwitchIsOfferedOnlyWhereNoOtherDriveHasIt) {
  WriteState("check 0\n");
  Start();
  const int index = MakerDriveIndex();
  ASSERT_GE(index, 0);
  ASSERT_GE(form->Drives().size(), 2u);
  const int other = index == 0 ? 1 : 0;
  form->cboDrives->SetItemIndex(index);
  struct Case {
    const char* name;
    int onAt;  // the item it is on for; -1: none
    bool offered, ready, shown;
  };
  const Case cases[] = {
      {"off everywhere", -1, true, true, true},
      {"on for the chosen drive", index, true, true, true},
      {"on for another drive", other, true, true, false},
      {"a drive it is not offered for", -1, false, true, false},
      {"a system that cannot run it", -1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->accelerator.flags.assign(form->Drives().size(), 0);
    if (c.onAt >= 0) form->accelerator.flags[c.onAt] = 1;
    form->accelerator.offered = c.offered;
    form->accelerator.ready = c.ready;
    form->SetActionsBusy(false);
    EXPECT_EQ(static_cast<bool>(form->lbVelocache->Visible), c.shown);
  }
}

// A temporary folder with a blank (a user name with one) must not split the installer's
// path: Windows would try to start "C:\...\temp" first.
TEST_F(AcceleratorTest, TheInstallerRunsFromATemporaryFolderWithABlank) {
  const std::string blank = folder + "temp with blank\\";
  CreateDirectoryA(blank.c_str(), nullptr);
  SetEnvironmentVariableA("TMP", blank.c_str());
  SetEnvironmentVariableA("TEMP", blank.c_str());
  WriteState("check 0\non 7\n");
  Start();
  EXPECT_TRUE(form->accelerator.ready);
  EXPECT_EQ(form->accelerator.installer.State(7), 1);
  EXPECT_EQ(form->accelerator.installer.State(3), 0);
  EXPECT_EQ(ProcessEvents().back().rfind("start \"" + blank + "kestrel-", 0), 0u)
      << ProcessEvents().back();
  EXPECT_TRUE(RemoveDirectoryA(blank.c_str())) << "the installer's folders are gone";
}

namespace {

// What the window offered while a switch ran, seen by a timer: it only fires when the
// window's messages flow during the wait.
struct SwitchWatch {
  TfrmMainForm* form = nullptr;
  int ticks = 0;
  bool anyOffered = false;
  int busy = kIdle;
};
SwitchWatch watch;

VOID CALLBACK WatchTheSwitch(HWND, UINT, UINT_PTR, DWORD) {
  ++watch.ticks;
  for (ui::TLabel* action : {watch.form->lbVelocache, watch.form->lbUpdate, watch.form->lbFormat,
                             watch.form->lbScan})
    watch.anyOffered |= action->Visible;
  watch.busy = watch.form->busyOperation;
}

}  // namespace

// Switching takes the installer longer than the 5 s a question may take: it runs to its end
// (ended half-way, it could leave the accelerator half switched) while the window keeps
// its messages flowing with every action withdrawn; the questions keep their 5 s.
TEST_F(AcceleratorTest, ASwitchRunsToItsEndWithTheActionsWithdrawn) {
  struct Case {
    const char* name;
    int tag;
    const char* said;
    int flag;
  };
  const Case cases[] = {{"enable", 0, "Velocache successfully enabled.", 1},
                        {"disable", 1, "Velocache is now disabled.", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apptest::UseMachine("demo");
    WriteState("check 0\n");
    Start();
    const int index = MakerDriveIndex();
    ASSERT_GE(index, 0);
    const int n = form->Drives()[index].InterfaceIndex;
    WriteState("check 0\nchange-delay 6\n" + std::string(c.tag ? "on " + std::to_string(n) + "\n" : ""));
    form->cboDrives->SetItemIndex(index);
    form->accelerator.offered = true;
    form->lbVelocache->Tag = c.tag;
    dialogs.clear();
    answers = {apptest::kSecondButton};  // restart later
    watch = SwitchWatch{form.get()};
    const UINT_PTR timer = SetTimer(nullptr, 0, 500, WatchTheSwitch);
    form->lbVelocacheClick(nullptr);
    KillTimer(nullptr, timer);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].Instruction.find(c.said), std::string::npos) << dialogs[0].Instruction;
    EXPECT_EQ(form->accelerator.flags[index], c.flag);
    EXPECT_GE(watch.ticks, 5) << "the window's messages flowed during the switch";
    EXPECT_FALSE(watch.anyOffered);
    EXPECT_EQ(watch.busy, kAcceleratorSwitch);
    EXPECT_EQ(form->busyOperation, kIdle);
    for (const std::string& event : ProcessEvents())
      EXPECT_EQ(event.rfind("terminated", 0), std::string::npos) << event;
    AppTest::TearDown();
    AppTest::SetUp();
  }
}

TEST_F(AcceleratorTest, TheUninstallRunsToItsEnd) {
  WriteState("check 0\non 7\nchange-delay 6\n");
  Start({"/u"});
  EXPECT_TRUE(form->EndedDuringConstruction());
  EXPECT_NE(ReadText(statePath).find("uninstalled 1"), std::string::npos);
  EXPECT_EQ(ProcessEvents().back().rfind("terminated", 0), std::string::npos);
}

// The installer names a disk by its position among the disks: after a disk before the chosen
// one was pulled (the list not yet rescanned), the switch goes to the chosen drive's new
// position, not to the drive that moved into its old one.
TEST_F(AcceleratorTest, SwitchAfterADiskBeforeItWasPulledReachesTheChosenDrive) {
  WriteState("check 0\n");
  Start();
  int index = -1;
  for (size_t i = 0; i < form->Drives().size(); ++i)
    if (form->Drives()[i].Identify.model.rfind("QUORVAN ZR-512T3NM", 0) == 0) index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  const int before = form->Drives()[index].InterfaceIndex;
  ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk0"));  // the first disk, before it
  form->cboDrives->SetItemIndex(index);
  form->accelerator.offered = true;
  form->lbVelocache->Tag = 0;
  answers = {kSecondButton};  // restart later
  form->lbVelocacheClick(nullptr);
  const std::string log = InstallerLog();
  EXPECT_NE(log.find("/e " + std::to_string(before - 1) + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("/e " + std::to_string(before) + "\n"), std::string::npos) << log;
  EXPECT_EQ(form->busyOperation, kIdle);
}
