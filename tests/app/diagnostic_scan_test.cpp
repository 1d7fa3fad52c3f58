// The diagnostic scan on the window, against a speed-test library whose answers each test
// scripts (fake_speedtest/): phases, verdicts, cancel, refusals and the library's lifetime.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"
#include "ui/Bitmap.h"
#include "ui/Utf8.h"

namespace {

// What the library answers and what it was asked, shared with fake_speedtest/.
struct FakeLibrary {
  // The value FakeSpeedTestStart returns to the window. Tests set it to 0 to make the library
  // refuse a scan; otherwise it stays at 1.
  unsigned char startAnswer = 1;
  // The value FakeSpeedTestStatus returns. Poll sets it before each poll: 1 while running, 0 when
  // finished, and any other value (such as 7) counts as unknown.
  unsigned char statusAnswer = 1;
  // Copied whole into the caller's record on every status call. Poll fills it in the order
  // progress, write, read.
  speedtest::StatusRecord record{0, 0, 0};
  // Tests compare these counts to see whether the window reached each entry point, and how many
  // times.
  int startCalls = 0, statusCalls = 0, stopCalls = 0;
  // Keeps the first four wide characters of the root the window handed to Start. That is enough
  // for a root such as "D:\" and its terminator.
  std::array<wchar_t, 4> root{};
};
// The one copy shared by the exported entry points and the tests. SetUp resets it, and the refusal
// test resets it again for each case.
FakeLibrary fake;

}  // namespace

extern "C" {
// These functions use C linkage, __cdecl and dllexport, so they can be found by name from outside
// the test executable.
__declspec(dllexport) unsigned char __cdecl FakeSpeedTestStart(const wchar_t* root) {
  ++fake.startCalls;
  // Always reads exactly four characters, so the root must be at least that long with its
  // terminator. For example, "D:\" is copied as D, :, \, 0.
  for (size_t i = 0; i < fake.root.size(); ++i) fake.root[i] = root[i];
  return fake.startAnswer;
}
// Overwrites the caller's record with the scripted one, then returns the scripted status.
__declspec(dllexport) unsigned char __cdecl FakeSpeedTestStatus(speedtest::StatusRecord* record) {
  ++fake.statusCalls;
  *record = fake.record;
  return fake.statusAnswer;
}
// Stop always answers 1; tests only check how many times it was called.
__declspec(dllexport) unsigned char __cdecl FakeSpeedTestStop() {
  ++fake.stopCalls;
  return 1;
}
}

namespace {

// Returns the running executable's folder, ending in a backslash. If there is no backslash, npos +
// 1 wraps to 0 and the result is empty.
std::string TestFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::string folder = ui::Utf8(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

class DiagnosticScanTest : public apptest::AppTest {
 protected:
  // The base setup runs first. Then the fake, the library folder and the machine are reset, so
  // every test starts from the same state.
  void SetUp() override {
    AppTest::SetUp();
    fake = FakeLibrary{};
    UseLibrary("fake-speedtest");
    apptest::UseMachine("demo");
  }

  // The program's folder holds the library of the named folder ("" for none at all).
  void UseLibrary(const std::string& folder) {
    // With "" the program path goes under "no-library\", where no library sits beside it.
    // Otherwise it goes under the named folder, e.g. "fake-speedtest\kestrel.exe".
    programPath = TestFolder() + (folder.empty() ? "no-library\\" : folder + "\\") + "kestrel.exe";
    // The full DLL path that LibraryLoaded checks. For "" it points to TestFolder +
    // "\SpeedTestDll.dll".
    library = Utf16(TestFolder() + folder + "\\SpeedTestDll.dll");
  }

  // The first drive's two volumes get `root` and "Y:\" (none at all for ""): the scan
  // finds them on the machine, as the window's list shows them.
  TfrmMainForm& StartOnRoot(const std::string& root) {
    // Edits the simulated machine before Start, so the window builds its drive list from these
    // volumes.
    std::vector<sim::Volume>& volumes = sim::Current().volumes;
    // The disk0 volumes take these roots in turn: the first gets `root`, the second "Y:\", and a
    // third would wrap back to `root`.
    const char* roots[] = {root.c_str(), "Y:\\"};
    int next = 0;
    // There is no increment in the loop header because erase already returns the next element.
    for (auto it = volumes.begin(); it != volumes.end();)
      if (!it->OnDisk("disk0")) ++it;
      else if (root.empty()) it = volumes.erase(it);
      else (it++)->root = roots[next++ % 2];
    Start();
    return *form;
  }

  // The scan at one poll: the library says status with progress p.
  void Poll(int status, double progress, double read = 0, double write = 0) {
    // Narrowed to the library's unsigned char answer.
    fake.statusAnswer = static_cast<unsigned char>(status);
    // The order follows StatusRecord, so write comes before read. Poll(0, 100, 512.34, 98.76)
    // therefore means read 512.34 and write 98.76.
    fake.record = {progress, write, read};
    // Calling the poll directly, instead of waiting on the timer, gives each test exactly one poll
    // per call.
    form->scan.Poll();
  }

  // GetModuleHandleW gives null when the DLL at that path is not loaded in this process.
  bool LibraryLoaded() const { return GetModuleHandleW(library.c_str()) != nullptr; }

  static std::wstring Utf16(const std::string& text) { return ui::Utf16(text); }

  // The reset state expected after a cancel, a failed finish, a refusal, or recovery from a stall.
  void ExpectIdleAndStopped() {
    EXPECT_EQ(form->lbScan->Tag, 0);
    EXPECT_EQ(form->busyOperation, kIdle);
    EXPECT_FALSE(form->scan.timer.Enabled);
    EXPECT_EQ(form->lbScanW->Caption.get(), form->Text(49));
    EXPECT_EQ(form->lbRRet->Caption.get(), "STOP");
    EXPECT_EQ(form->lbWRet->Caption.get(), "STOP");
    EXPECT_FALSE(form->pgRead->Enabled);
    EXPECT_FALSE(form->pgWrite->Enabled);
    EXPECT_TRUE(form->lbFormat->Visible) << "the actions are offered again";
    EXPECT_TRUE(form->cboDrives->Enabled);
  }

  std::wstring library;
};

TEST_F(DiagnosticScanTest, StartHandsTheFirstVolumeRootAndShowsTheReadPhase) {
  StartOnRoot("D:\\");
  form->lbScanClick(nullptr);
  ASSERT_EQ(fake.startCalls, 1);
  // The four characters copied by FakeSpeedTestStart, terminator included.
  EXPECT_EQ(fake.root, (std::array<wchar_t, 4>{L'D', L':', L'\\', L'\0'}));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(form->lbScan->Tag, 1);
  EXPECT_EQ(form->lbScanW->Caption.get(), form->Text(51));
  EXPECT_EQ(form->busyOperation, kScanRead);
  EXPECT_TRUE(form->scan.timer.Enabled);
  EXPECT_TRUE(form->pgRead->Enabled);
  EXPECT_FALSE(form->pgWrite->Enabled);
  EXPECT_EQ(form->lbRRet->Caption.get(), "SCANNING");
  EXPECT_EQ(form->lbWRet->Caption.get(), "WAITING");
  // The state label's horizontal centre lines up with the read ring's centre.
  EXPECT_EQ(form->lbRRet->Left + form->lbRRet->Width / 2,
            form->pgRead->Left + form->pgRead->Width / 2);
  EXPECT_FALSE(form->lbRSpeed->Visible);
  // Other actions and the drive list are withdrawn; the scan label stays as Cancel.
  EXPECT_FALSE(form->lbFormat->Visible);
  EXPECT_FALSE(form->lbUpdate->Visible);
  EXPECT_TRUE(form->lbScan->Visible);
  EXPECT_FALSE(form->cboDrives->Enabled);
  EXPECT_TRUE(LibraryLoaded());
}

// Up to 50, the read ring shows progress doubled and truncated: 24.9 gives 49. Above 50, the write
// ring shows (progress − 50) doubled: 50.5 gives 1 and 99.9 gives 99. Values of 250, −3 and NaN
// are held within 0 to 100.
TEST_F(DiagnosticScanTest, ProgressMovesFromTheReadRingToTheWriteRingAbove50) {
  struct Case {
    double progress;
    int readPosition;
    bool writeEnabled;
    int writePosition;
    int busy;
    const char* readState;
    const char* writeState;
  };
  const Case cases[] = {
      {0, 0, false, 0, kScanRead, "SCANNING", "WAITING"},
      {24.9, 49, false, 0, kScanRead, "SCANNING", "WAITING"},
      {50, 100, false, 0, kScanRead, "SCANNING", "WAITING"},
      {50.5, 100, true, 1, kScanWrite, "PASS", "SCANNING"},
      {99.9, 100, true, 99, kScanWrite, "PASS", "SCANNING"},
      // What a broken library might send stays on the rings.
      {250, 100, true, 100, kScanWrite, "PASS", "SCANNING"},
      {-3, 0, false, 0, kScanRead, "SCANNING", "WAITING"},
      {std::nan(""), 0, false, 0, kScanRead, "SCANNING", "WAITING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("progress " + std::to_string(c.progress));
    StartOnRoot("C:\\");
    form->lbScanClick(nullptr);
    Poll(1, c.progress);
    EXPECT_EQ(form->pgRead->Position.get(), c.readPosition);
    EXPECT_EQ(form->pgWrite->Enabled.get(), c.writeEnabled);
    EXPECT_EQ(form->pgWrite->Position.get(), c.writePosition);
    EXPECT_EQ(form->busyOperation, c.busy);
    EXPECT_EQ(form->lbRRet->Caption.get(), c.readState);
    EXPECT_EQ(form->lbWRet->Caption.get(), c.writeState);
    EXPECT_TRUE(form->scan.timer.Enabled) << "polling goes on while the test runs";
    EXPECT_EQ(form->lbScan->Tag, 1);
    // Cancels here so the next case begins from idle.
    form->lbScanClick(nullptr);  // cancel before the next case
  }
}

TEST_F(DiagnosticScanTest, FinishedAt100WithAReadSpeedPassesAndShowsBothSpeeds) {
  StartOnRoot("C:\\");
  form->lbScanClick(nullptr);
  Poll(1, 75);
  // Speeds are shown with one decimal in a width of five: 512.34 gives "512.3" and 98.76 gives "
  // 98.8".
  Poll(0, 100, 512.34, 98.76);
  EXPECT_EQ(form->lbRSpeed->Caption.get(), "512.3 MB/s");
  EXPECT_EQ(form->lbWSpeed->Caption.get(), " 98.8 MB/s");
  EXPECT_TRUE(form->lbRSpeed->Visible);
  EXPECT_TRUE(form->lbWSpeed->Visible);
  EXPECT_EQ(form->lbRRet->Caption.get(), "PASS");
  EXPECT_EQ(form->lbWRet->Caption.get(), "PASS");
  EXPECT_EQ(form->lbWRet->Font.Color.get(), 65280u);
  EXPECT_EQ(form->pgWrite->Position.get(), 100);
  EXPECT_EQ(form->pgWrite->InactiveSegmentColor.get(), 65280u);
  EXPECT_EQ(form->lbScan->Tag, 0);
  EXPECT_EQ(form->busyOperation, kIdle);
  EXPECT_FALSE(form->scan.timer.Enabled);
  EXPECT_EQ(form->lbScanW->Caption.get(), form->Text(49));
  EXPECT_FALSE(LibraryLoaded()) << "a passed scan unloads the library";
  // A passed scan unloads the library without calling Stop.
  EXPECT_EQ(fake.stopCalls, 0);
}

// The speeds lie inside the free disc of their rings, whatever their length: the box of
// each text, measured apart from the label, has its corners inside the ring's inner circle,
// and the text stays readable.
TEST_F(DiagnosticScanTest, SpeedsFitInsideTheirRings) {
  // The speeds run from two to five digits before the decimal point.
  for (const double speed : {98.76, 1878.0, 99999.9}) {
    SCOPED_TRACE(speed);
    StartOnRoot("C:\\");
    form->lbScanClick(nullptr);
    Poll(1, 75);
    Poll(0, 100, speed, speed);
    for (const auto& [label, ring] : {std::pair{form->lbRSpeed, form->pgRead},
                                      std::pair{form->lbWSpeed, form->pgWrite}}) {
      SCOPED_TRACE(label->Caption.get());
      // The 1x1 bitmap exists only to give a canvas that measures the caption in the label's font.
      ui::TBitmap measure(1, 1);
      measure.Canvas().Font.Assign(label->Font);
      const SIZE text = measure.Canvas().TextExtent(label->Caption);
      // The offset of the label's centre from the ring's centre.
      const double dx = label->Left + label->Width / 2.0 - (ring->Left + ring->Width / 2.0);
      const double dy = label->Top + label->Height / 2.0 - (ring->Top + ring->Height / 2.0);
      // The text box corner farthest from the ring's centre must lie within the inner radius.
      const double farX = std::abs(dx) + text.cx / 2.0, farY = std::abs(dy) + text.cy / 2.0;
      EXPECT_LE(std::hypot(farX, farY), ring->InnerRadius())
          << text.cx << " x " << text.cy << " at " << dx << ", " << dy;
      EXPECT_GE(label->Font.Height.get(), 10) << "still readable";
    }
    // MainForm is cleared before the window is destroyed, so the application is never left
    // pointing at a freed form.
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

TEST_F(DiagnosticScanTest, FinishedShortOf100OrWithoutReadSpeedStops) {
  struct Case {
    double progress, read;
  };
  // 99.9 fails by falling short of 100, 100 with read 0 fails for lack of a read speed, and 30
  // with read 0 fails on both counts.
  for (const Case& c : {Case{99.9, 500}, Case{100, 0}, Case{30, 0}}) {
    SCOPED_TRACE("progress " + std::to_string(c.progress) + " read " + std::to_string(c.read));
    StartOnRoot("C:\\");
    form->lbScanClick(nullptr);
    // Progress 60 first moves the scan into the write phase, so the reset covers both rings.
    Poll(1, 60);
    Poll(0, c.progress, c.read, 200);
    ExpectIdleAndStopped();
    EXPECT_FALSE(form->lbRSpeed->Visible);
    EXPECT_FALSE(form->lbWSpeed->Visible);
    EXPECT_EQ(form->pgRead->Position.get(), 0);
    EXPECT_EQ(form->pgWrite->Position.get(), 0);
    EXPECT_TRUE(dialogs.empty());
  }
}

TEST_F(DiagnosticScanTest, CancelInTheWritePhaseStopsAndUnloadsTheLibrary) {
  StartOnRoot("C:\\");
  form->lbScanClick(nullptr);
  Poll(1, 80);
  ASSERT_EQ(form->busyOperation, kScanWrite);
  form->lbScanClick(nullptr);
  EXPECT_EQ(fake.stopCalls, 1);
  EXPECT_FALSE(LibraryLoaded());
  // After the unload, the scan no longer holds a library handle.
  EXPECT_EQ(form->scan.library, nullptr);
  ExpectIdleAndStopped();
  EXPECT_EQ(form->pgWrite->Position.get(), 0);
  // A new scan loads the library again.
  form->lbScanClick(nullptr);
  EXPECT_EQ(fake.startCalls, 2);
  EXPECT_TRUE(LibraryLoaded());
}

TEST_F(DiagnosticScanTest, ClosingTheWindowDuringAScanStopsTheTest) {
  StartOnRoot("C:\\");
  form->lbScanClick(nullptr);
  Poll(1, 10);
  // Destroying the window mid-scan must call Stop once and unload the library.
  form.reset();
  EXPECT_EQ(fake.stopCalls, 1);
  EXPECT_FALSE(LibraryLoaded());
}

TEST_F(DiagnosticScanTest, ScanThatCannotStartSaysWhyAndResets) {
  struct Case {
    const char* label;
    const char* folder;
    bool volume;
    unsigned char startAnswer;
    int text;
    ui::TTaskDialogIcon icon;
    int startCalls;
  };
  const Case cases[] = {
      {"no volume", "fake-speedtest", false, 1, 71, ui::TTaskDialogIcon::Information, 0},
      {"start refused", "fake-speedtest", true, 0, 70, ui::TTaskDialogIcon::Information, 1},
      {"no library", "", true, 1, 74, ui::TTaskDialogIcon::Error, 0},
      {"no start entry point", "fake-speedtest-no-start", true, 1, 74, ui::TTaskDialogIcon::Error, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // SetUp runs only once for the whole loop, so each case resets the fake itself.
    fake = FakeLibrary{};
    fake.startAnswer = c.startAnswer;
    dialogs.clear();
    UseLibrary(c.folder);
    // The previous case's StartOnRoot renamed or erased volumes, so the machine is reloaded.
    apptest::UseMachine("demo");
    StartOnRoot(c.volume ? "C:\\" : "");
    form->lbScanClick(nullptr);
    EXPECT_EQ(fake.startCalls, c.startCalls);
    ASSERT_EQ(dialogs.size(), 1u);
    // The dialog wraps the text with newlines, which are removed before comparing.
    std::string shown = dialogs[0].Instruction;  // wrapped into lines for the box
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_EQ(shown, form->Text(c.text));
    EXPECT_EQ(dialogs[0].Icon, c.icon);
    ExpectIdleAndStopped();
    if (c.text == 74) {
      // For the "" folder, the checked path never held a DLL. For the no-start folder, this
      // confirms the DLL was freed.
      EXPECT_FALSE(GetModuleHandleW(library.c_str())) << "a library without its entry is let go";
    }
  }
}

// A status other than running or finished stalls the scan until the user cancels.
TEST_F(DiagnosticScanTest, UnknownStatusStallsUntilCancel) {
  StartOnRoot("C:\\");
  form->lbScanClick(nullptr);
  // Status 7 turns the timer off but keeps Tag 1 and the read phase; only a click gets out of this
  // state.
  Poll(7, 30);
  EXPECT_FALSE(form->scan.timer.Enabled);
  EXPECT_EQ(form->lbScan->Tag, 1);
  EXPECT_EQ(form->busyOperation, kScanRead);
  form->lbScanClick(nullptr);
  EXPECT_EQ(fake.stopCalls, 1);
  ExpectIdleAndStopped();
}

}  // namespace

// The list still shows the Halon at F: after it was pulled (the rescan has not run yet):
// Scan on that entry writes nothing, to whatever volume has F: now.
TEST_F(DiagnosticScanTest, ScanOfAnEntryWhoseDriveWasPulledWritesNothing) {
  Start();
  int halon = -1;
  for (size_t i = 0; i < form->Drives().size(); ++i)
    if (form->Drives()[i].Identify.model.rfind("Halon 512GB", 0) == 0) halon = static_cast<int>(i);
  ASSERT_GE(halon, 0);
  form->cboDrives->SetItemIndex(halon);
  // The disk is pulled after the entry is selected, so the list is now stale.
  ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk1"));
  form->lbScanClick(nullptr);
  // A count of 0 means the library's Start was never reached.
  EXPECT_EQ(fake.startCalls, 0) << "the test file went to the HDD's F:";
  ASSERT_EQ(dialogs.size(), 1u);
  // A prefix test, since the instruction may carry more text.
  EXPECT_EQ(dialogs[0].Instruction.rfind("The drive you chose is no longer found", 0), 0u)
      << dialogs[0].Instruction;
  ExpectIdleAndStopped();
}
