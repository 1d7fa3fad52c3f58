// The firmware update against a stand-in of the firmware web service (firmware_service.py,
// started by the test command: the ctest test "app_firmware"), through the real WinINet.
// The download folder is a real folder; the shell's opens and the signature check go to
// the simulated machine, which journals the first and answers the second from its list.
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "AppTest.h"
#include "maintenance/update/QueryPath.h"
#include "platform/sim/HotPlug.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Bytes that do not compress, so that an archive is as large as its content.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

std::string ZipBytes(const fs::path& scratch, const Entries& entries) {
  const std::string path = (scratch / "built.zip").string();
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info = {};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove(path);
  return bytes;
}

std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  if (!fs::exists(root)) return names;
  for (const auto& item : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(item.path(), root).generic_string());
  return names;
}

class FirmwareTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("KESTREL_FIRMWARE_DOUBLE");
    if (!folder) GTEST_SKIP() << "needs the firmware service stand-in (ctest test app_firmware)";
    AppTest::SetUp();
    double_ = fs::path(std::string("Z:") + folder);
    for (const char* old : {"reply.txt", "requests.log"}) fs::remove(double_ / old);
    fs::remove_all(double_ / "packages");
    fs::create_directories(double_ / "packages");
    program_ = double_ / "program";
    fs::remove_all(program_);
    fs::create_directories(program_);
    apptest::UseMachine("demo");
    Start();
    form->firmwareUpdate.programFolder = program_.string() + "\\";
  }

  void Reply(const std::string& text) {
    std::ofstream(double_ / "reply.txt", std::ios::binary) << text;
  }
  void Package(const std::string& name, const std::string& bytes) {
    std::ofstream(double_ / "packages" / name, std::ios::binary) << bytes;
  }
  std::string Url(const std::string& name) const {
    return "http://" + std::string(std::getenv("KESTREL_FIRMWARE_SERVICE")) + "/packages/" + name;
  }
  std::vector<nlohmann::json> Requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream log(double_ / "requests.log");
    for (std::string line; std::getline(log, line);)
      requests.push_back(nlohmann::json::parse(line));
    return requests;
  }
  // The numbers of the texts shown so far (messages are shown wrapped, some with an address
  // cut off and shown as a link).
  std::vector<int> Said() const {
    std::vector<int> numbers;
    for (const auto& shown : dialogs) {
      std::string text = shown.Instruction;
      text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
      int number = 0;
      for (int n = 1; n <= 76 && !number; ++n)
        if (!text.empty() && form->Text(n).rfind(text, 0) == 0) number = n;
      numbers.push_back(number);
    }
    return numbers;
  }
  // What the window asked the shell to open.
  std::vector<std::string> Opened() const {
    std::vector<std::string> opened;
    for (const auto& entry : sim::Current().journal)
      if (entry.device == "shell" && entry.event.rfind("open ", 0) == 0)
        opened.push_back(entry.event.substr(5));
    return opened;
  }
  std::string Download(const std::string& name = "") const {
    return form->firmwareUpdate.programFolder + "download" + (name.empty() ? "" : "\\" + name);
  }
  void Sign(const std::string& fileName, const std::string& signer) {
    sim::Current().system.signedFiles[sim::Lower(fileName)] = signer;
  }
  // Runs the tab's action to its end.
  void ClickUpdate() {
    form->lbUpdateClick(form->lbUpdate);
    EXPECT_EQ(form->busyOperation, kIdle);  // every end offers the actions again
  }
  // A Windows package over the size bound with the given entries.
  std::string WindowsPackage(Entries entries) {
    entries.push_back({"padding.bin", Noise(520000)});
    return ZipBytes(double_, entries);
  }

  // The test update tool (update_probe.exe, named by KESTREL_UPDATE_PROBE): started, it
  // leaves "<its name>.ran" beside itself.
  std::string Probe() const {
    const char* path = std::getenv("KESTREL_UPDATE_PROBE");
    if (!path) return "";
    std::ifstream in(std::string("Z:") + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Whether 1.02_win.exe left its record; the shell starts it on its own, so a tool that
  // should run is given time to, and to end (its folder cannot go while it runs).
  bool ToolRan(bool expected) const {
    const fs::path record = program_ / "download" / "1.02_win.exe.ran";
    for (int tenths = 0; expected && tenths < 100 && !fs::exists(record); ++tenths) Sleep(100);
    const std::string tool = Download("1.02_win.exe");
    for (int tenths = 0; expected && tenths < 100; ++tenths) {
      HANDLE image = CreateFileA(tool.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (image != INVALID_HANDLE_VALUE) {
        CloseHandle(image);
        break;
      }
      Sleep(100);
    }
    return fs::exists(record);
  }

  fs::path double_, program_;
};

TEST_F(FirmwareTest, NoConnectionSaysSoAndOffersTheActionsAgain) {
  char saved[256] = {};
  GetEnvironmentVariableA("KESTREL_FIRMWARE_SERVICE", saved, sizeof saved);
  SetEnvironmentVariableA("KESTREL_FIRMWARE_SERVICE", "127.0.0.1:1");  // nothing listens
  ClickUpdate();
  SetEnvironmentVariableA("KESTREL_FIRMWARE_SERVICE", saved);
  EXPECT_EQ(Said(), std::vector<int>{45});
  EXPECT_TRUE(form->lbUpdate->Visible);
}

TEST_F(FirmwareTest, TheQueryCarriesTheEncodedNameAndTheFormHeaders) {
  ClickUpdate();
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string name = form->firmwareUpdate.QueryName();
  ASSERT_FALSE(name.empty());  // the demo machine's first drive is the maker's
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], FirmwareQueryPath(name));
  const auto& headers = requests[0]["headers"];
  EXPECT_EQ(headers.value("Content-Type", ""), "application/x-www-form-urlencoded");
  EXPECT_EQ(headers.value("User-Agent", ""), "WebPost");
  EXPECT_FALSE(headers.contains("Referer"));
}

TEST_F(FirmwareTest, RepliesWithoutAnUpdateOrWithAnUnsafeVersionSayNoUpdate) {
  for (const std::string& reply :
       {std::string(""), std::string("<html><body>Server Error</body></html>"),
        std::string("Version=1.02<br/>ReleaseNotes=x<br/>"),
        "DownLoadWinURL=" + Url("x.zip") + "<br/>Version=..\\..\\x<br/>",
        "DownLoadURL=" + Url("x.zip") + "<br/>Version=C:x<br/>"}) {
    dialogs.clear();
    Reply(reply);
    ClickUpdate();
    EXPECT_EQ(Said(), std::vector<int>{44}) << reply;
  }
  for (const auto& request : Requests()) EXPECT_EQ(request["method"], "POST");
  EXPECT_TRUE(Tree(program_).empty());
}

struct ChoiceCase {
  const char* reply;  // $W and $D stand for the Windows and DOS packages' addresses
  int answer;         // the button pressed
  std::vector<std::string> buttons;
  const char* fetched;  // the package downloaded, "" for none
  const char* file;     // its name in the download folder
};

TEST_F(FirmwareTest, TheToolChoiceDecidesWhatIsFetchedAndWhereItGoes) {
  const ChoiceCase cases[] = {
      {"DownLoadWinURL=$W<br/>DownLoadURL=$D<br/>Version=1.02<br/>",
       ui::TTaskDialog::FirstButton,
       {"DOS Tool", "Windows Tool"},
       "dos.zip",
       "1.02_dos.zip"},
      {"DownLoadWinURL=$W<br/>DownLoadURL=$D<br/>Version=1.02<br/>",
       IDCANCEL,
       {"DOS Tool", "Windows Tool"},
       "win.zip",
       "1.02_win.zip"},
      {"DownLoadWinURL=$W<br/>Version=1.02<br/>",
       ui::TTaskDialog::FirstButton,
       {"Windows Tool", "CANCEL"},
       "win.zip",
       "1.02_win.zip"},
      {"DownLoadURL=$D<br/>ReleaseNotes=fixes<br/>Version=1.02",
       ui::TTaskDialog::FirstButton,
       {"DOS Tool", "CANCEL"},
       "dos.zip",
       "_dos.zip"},
      {"DownLoadURL=$D<br/>ReleaseNotes=windows<br/>Version=1.03<br/>",
       ui::TTaskDialog::FirstButton,
       {"Windows Tool", "CANCEL"},
       "dos.zip",
       "1.03_win.zip"},
      {"DownLoadWinURL=$W<br/>Version=1.02<br/>", IDCANCEL, {"Windows Tool", "CANCEL"}, "", ""},
  };
  Package("dos.zip", WindowsPackage({}));
  Package("win.zip", WindowsPackage({}));
  for (const auto& c : cases) {
    std::string reply = c.reply;
    const std::pair<const char*, const char*> marks[] = {{"$W", "win.zip"}, {"$D", "dos.zip"}};
    for (const auto& [mark, name] : marks)
      for (size_t at; (at = reply.find(mark)) != std::string::npos;)
        reply.replace(at, 2, Url(name));
    Reply(reply);
    fs::remove(double_ / "requests.log");
    fs::remove_all(program_ / "download");
    dialogs.clear();
    answers = {c.answer};
    ClickUpdate();
    ASSERT_EQ(dialogs.size(), 1u) << c.reply;
    EXPECT_EQ(Said(), std::vector<int>{43});
    EXPECT_EQ(dialogs[0].Buttons, c.buttons) << c.reply;
    const auto requests = Requests();
    if (*c.fetched) {
      ASSERT_EQ(requests.size(), 2u) << c.reply;
      EXPECT_EQ(requests[1]["path"], std::string("/packages/") + c.fetched) << c.reply;
      EXPECT_TRUE(fs::exists(program_ / "download" / c.file)) << c.reply;
    } else {
      EXPECT_EQ(requests.size(), 1u) << c.reply;
      EXPECT_FALSE(fs::exists(program_ / "download"));
    }
  }
}

TEST_F(FirmwareTest, TheDosPackageIsOpenedNeverRun) {
  Package("dos.zip", WindowsPackage({{"1.02_dos.exe", "MZ"}}));
  Reply("DownLoadURL=" + Url("dos.zip") + "<br/>Version=1.02<br/>");
  ClickUpdate();
  EXPECT_EQ(Opened(), std::vector<std::string>{Download("1.02_dos.zip")});
  EXPECT_EQ(Tree(program_ / "download"), std::set<std::string>{"1.02_dos.zip"});  // not unpacked
}

TEST_F(FirmwareTest, ADownloadOf500KiBOrLessOpensTheFolderInstead) {
  struct SizeCase {
    size_t size;
    bool tooSmall;
  };
  for (const SizeCase c : {SizeCase{512000, true}, SizeCase{513024, false}}) {
    sim::Current().journal.clear();
    Package("dos.zip", std::string(c.size, 'z'));
    Reply("DownLoadURL=" + Url("dos.zip") + "<br/>Version=1.02<br/>");
    ClickUpdate();
    EXPECT_EQ(Opened(),
              std::vector<std::string>{c.tooSmall ? Download() : Download("1.02_dos.zip")})
        << c.size;
  }
  // A package that is not there (the service's 404 page) is no download either.
  sim::Current().journal.clear();
  Reply("DownLoadURL=" + Url("absent.zip") + "<br/>Version=1.02<br/>");
  ClickUpdate();
  EXPECT_EQ(Opened(), std::vector<std::string>{Download()});
  EXPECT_FALSE(fs::exists(program_ / "download" / "1.02_dos.zip"));
}

// The tool is the test update tool (update_probe.exe, named by KESTREL_UPDATE_PROBE): when
// the window starts it, it really runs and leaves "1.02_win.exe.ran" beside itself.
TEST_F(FirmwareTest, TheWindowsToolRunsOnlyWhenTheMakerSignedIt) {
  const char* probePath = std::getenv("KESTREL_UPDATE_PROBE");
  ASSERT_NE(probePath, nullptr) << "the ctest test app_firmware names the test update tool";
  std::string probe;
  {
    std::ifstream in(std::string("Z:") + probePath, std::ios::binary);
    probe.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(probe.size(), 2u);
  struct ToolCase {
    const char* name;
    Entries entries;
    const char* signer;  // "" unsigned
    std::string opened;
    int message;  // 0 none
    bool runs;
  };
  const ToolCase cases[] = {
      {"signed by the maker", {{"1.02_win.exe", probe}}, "QUORVAN Technology Co., Ltd.",
       Download("1.02_win.exe"), 0, true},
      {"unsigned", {{"1.02_win.exe", probe}}, "", Download(), 75, false},
      {"signed by someone else", {{"1.02_win.exe", probe}}, "Someone Else", Download(), 75,
       false},
      {"no tool in the package", {{"readme.txt", "no tool"}}, "", Download("1.02_win.zip"), 0,
       false},
  };
  const fs::path record = program_ / "download" / "1.02_win.exe.ran";
  for (const auto& c : cases) {
    sim::Current().journal.clear();
    sim::Current().system.signedFiles.clear();
    if (*c.signer) Sign("1.02_win.exe", c.signer);
    fs::remove_all(program_ / "download");
    dialogs.clear();
    Package("win.zip", WindowsPackage(c.entries));
    Reply("DownLoadWinURL=" + Url("win.zip") + "<br/>Version=1.02<br/>");
    ClickUpdate();
    EXPECT_EQ(Opened(), std::vector<std::string>{c.opened}) << c.name;
    const size_t questions = 1;
    ASSERT_EQ(dialogs.size(), questions + (c.message ? 1 : 0)) << c.name;
    if (c.message) {
      EXPECT_EQ(Said().back(), c.message) << c.name;
    }
    // The shell starts the tool on its own: give it time to leave its record.
    for (int tenths = 0; tenths < 100 && c.runs && !fs::exists(record); ++tenths) Sleep(100);
    EXPECT_EQ(fs::exists(record), c.runs) << c.name;
  }
}

TEST_F(FirmwareTest, APackageNamingFilesOutsideTheFolderIsRefusedWhole) {
  for (const char* evil : {"..\\evil.exe", "../evil.exe", "C:\\evil.exe", "\\evil.exe"}) {
    fs::remove_all(program_ / "download");
    sim::Current().journal.clear();
    dialogs.clear();
    Sign("1.02_win.exe", "QUORVAN Technology Co., Ltd.");
    Package("win.zip", WindowsPackage({{"1.02_win.exe", "MZ"}, {evil, "escaped"}}));
    Reply("DownLoadWinURL=" + Url("win.zip") + "<br/>Version=1.02<br/>");
    ClickUpdate();
    EXPECT_EQ(Tree(program_), (std::set<std::string>{"download", "download/1.02_win.zip"})) << evil;
    EXPECT_EQ(Opened(), std::vector<std::string>{Download()}) << evil;
    ASSERT_EQ(dialogs.size(), 2u) << evil;
    EXPECT_EQ(Said().back(), 76) << evil;
  }
  EXPECT_FALSE(fs::exists("C:\\evil.exe"));
}

// Presses the progress dialog's Cancel once it shows.
VOID CALLBACK PressCancel(HWND, UINT, UINT_PTR timer, DWORD) {
  if (HWND dialog = FindWindowW(L"KestrelDownloadDialog", nullptr)) {
    KillTimer(nullptr, timer);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

TEST_F(FirmwareTest, ACancelledDownloadSaysCancelAndLeavesNoFile) {
  Package("win.zip", WindowsPackage({{"1.02_win.exe", "MZ"}}));
  Reply("DownLoadWinURL=http://" + std::string(std::getenv("KESTREL_FIRMWARE_SERVICE")) +
        "/slow/win.zip<br/>Version=1.02<br/>");
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, PressCancel);
  ClickUpdate();
  KillTimer(nullptr, timer);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(Said().back(), 51);
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(Tree(program_ / "download").empty());
}

TEST_F(FirmwareTest, TheTrayEntryChecksTheSelectedDriveOnceAndWaitsForLongOperations) {
  form->FWUpdate1Click(form->FWUpdate1);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Said(), std::vector<int>{44});
  // During a secure format the entry does nothing, and the format's state stays.
  form->busyOperation = kSecureFormat;
  form->FWUpdate1Click(form->FWUpdate1);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(form->busyOperation, kSecureFormat);
  form->busyOperation = kIdle;
  // Without a drive of the maker it says so and asks nothing.
  form->supportedCount = 0;
  form->FWUpdate1Click(form->FWUpdate1);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Said().back(), 32);
}

// The tool loads the program files beside it as its own code: a package runs only when
// every one of them is the maker's, whatever its name; a refused package leaves only its
// archive behind.
TEST_F(FirmwareTest, EveryProgramFileOfThePackageMustBeTheMakers) {
  const std::string probe = Probe();
  ASSERT_GT(probe.size(), 2u) << "the ctest test app_firmware names the test update tool";
  const std::string maker = "QUORVAN Technology Co., Ltd.";
  struct PackageCase {
    const char* name;
    Entries entries;  // besides the tool 1.02_win.exe, which the maker signed
    std::vector<std::pair<std::string, std::string>> signers;  // of the other files
    bool runs;
  };
  const PackageCase cases[] = {
      {"an unsigned library beside the tool", {{"version.dll", "MZ library"}}, {}, false},
      {"a library signed by someone else",
       {{"version.dll", "MZ library"}},
       {{"version.dll", "Someone Else"}},
       false},
      {"an image under another name", {{"data.bin", "MZ image"}}, {}, false},
      {"an unsigned driver in a subfolder", {{"drivers/flash.sys", "driver"}}, {}, false},
      {"every program file signed, data files beside them",
       {{"version.dll", "MZ library"}, {"drivers/flash.sys", "driver"}, {"readme.txt", "notes"}},
       {{"version.dll", maker}, {"flash.sys", maker}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Current().journal.clear();
    sim::Current().system.signedFiles.clear();
    Sign("1.02_win.exe", maker);
    for (const auto& [file, signer] : c.signers) Sign(file, signer);
    fs::remove_all(program_ / "download");
    dialogs.clear();
    Entries entries = c.entries;
    entries.push_back({"1.02_win.exe", probe});
    Package("win.zip", WindowsPackage(entries));
    Reply("DownLoadWinURL=" + Url("win.zip") + "<br/>Version=1.02<br/>");
    ClickUpdate();
    EXPECT_EQ(ToolRan(c.runs), c.runs);
    EXPECT_EQ(Opened(), std::vector<std::string>{c.runs ? Download("1.02_win.exe") : Download()});
    if (c.runs) {
      EXPECT_EQ(Said(), std::vector<int>{43});
      EXPECT_TRUE(fs::exists(program_ / "download" / "readme.txt"));
    } else {
      EXPECT_EQ(Said(), (std::vector<int>{43, 75}));
      EXPECT_EQ(Tree(program_ / "download"), std::set<std::string>{"1.02_win.zip"});
    }
  }
}

// Each update has a download folder of its own: a library left there by an earlier
// package, or put there by anyone, is gone before the tool starts.
TEST_F(FirmwareTest, NothingOfAnEarlierPackageLiesBesideTheTool) {
  fs::remove_all(program_ / "download");
  fs::create_directories(program_ / "download" / "old");
  std::ofstream(program_ / "download" / "version.dll", std::ios::binary) << "MZ planted";
  std::ofstream(program_ / "download" / "old" / "0.99_win.exe", std::ios::binary) << "MZ old";
  Sign("1.02_win.exe", "QUORVAN Technology Co., Ltd.");
  Package("win.zip", WindowsPackage({{"1.02_win.exe", Probe()}}));
  Reply("DownLoadWinURL=" + Url("win.zip") + "<br/>Version=1.02<br/>");
  ClickUpdate();
  ASSERT_TRUE(ToolRan(true));
  EXPECT_EQ(Tree(program_ / "download"),
            (std::set<std::string>{"1.02_win.zip", "1.02_win.exe", "padding.bin",
                                   "1.02_win.exe.ran"}));
}

TfrmMainForm* closingForm = nullptr;

// Closes the window once the download's progress dialog shows.
VOID CALLBACK CloseDuringTheDownload(HWND, UINT, UINT_PTR timer, DWORD) {
  if (FindWindowW(L"KestrelDownloadDialog", nullptr)) {
    KillTimer(nullptr, timer);
    PostMessageW(closingForm->Handle(), WM_CLOSE, 0, 0);
  }
}

// The window closed while the update is under way (the query, the question, the download):
// what runs stops, nothing more is shown, no tool starts and no package is left.
TEST_F(FirmwareTest, ClosingTheWindowEndsTheUpdateAndStartsNoTool) {
  enum Moment { kDuringTheQuery, kAtTheQuestion, kDuringTheDownload };
  const struct {
    const char* name;
    Moment moment;
    std::vector<int> said;
  } cases[] = {
      {"during the query", kDuringTheQuery, {}},
      {"at the question", kAtTheQuestion, {43}},
      {"during the download", kDuringTheDownload, {43}},
  };
  Sign("1.02_win.exe", "QUORVAN Technology Co., Ltd.");
  Package("win.zip", WindowsPackage({{"1.02_win.exe", Probe()}}));
  Reply("DownLoadWinURL=http://" + std::string(std::getenv("KESTREL_FIRMWARE_SERVICE")) +
        "/slow/win.zip<br/>Version=1.02<br/>");
  closingForm = form.get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(program_ / "download");
    fs::remove(double_ / "requests.log");
    sim::Current().journal.clear();
    dialogs.clear();
    ui::TTaskDialog::SetResponder([this, &c](const ui::TTaskDialogShown& shown) {
      dialogs.push_back(shown);
      if (c.moment == kAtTheQuestion) form->Close();  // the tray's "Close Kestrel", say
      return ui::TTaskDialog::FirstButton;
    });
    UINT_PTR timer = 0;
    if (c.moment == kDuringTheQuery) PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    if (c.moment == kDuringTheDownload) timer = SetTimer(nullptr, 0, 100, CloseDuringTheDownload);
    form->lbUpdateClick(form->lbUpdate);
    if (timer) KillTimer(nullptr, timer);
    EXPECT_EQ(Said(), c.said);
    EXPECT_TRUE(Opened().empty());
    EXPECT_FALSE(ToolRan(false));
    EXPECT_TRUE(Tree(program_ / "download").empty());
    const auto requests = Requests();
    if (c.moment != kDuringTheDownload) {
      EXPECT_LE(requests.size(), 1u) << "nothing is fetched";
    }
    // The next case starts with a running application again.
    ui::Application->Initialize();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
}

}  // namespace

// The drive that was queried is pulled while the update is fetched: the tool, though signed
// by the maker, is not started for whatever drive is there now.
TEST_F(FirmwareTest, TheToolDoesNotStartWhenTheQueriedDriveIsGoneAfterTheDownload) {
  const std::string probe = Probe();
  ASSERT_GT(probe.size(), 2u) << "the ctest test app_firmware names the test update tool";
  Sign("1.02_win.exe", "QUORVAN Technology Co., Ltd.");
  Package("win.zip", WindowsPackage({{"1.02_win.exe", probe}}));
  Reply("DownLoadWinURL=" + Url("win.zip") + "<br/>Version=1.02<br/>");
  ASSERT_EQ(form->cboDrives->ItemIndex(), 0) << "the test pulls the selected drive, disk0";
  const std::string disk = "disk0";
  ui::TTaskDialog::SetResponder([&](const ui::TTaskDialogShown& shown) {
    dialogs.push_back(shown);
    if (dialogs.size() == 1) sim::PullDisk(sim::Current(), disk);  // at the download's question
    return ui::TTaskDialog::FirstButton;
  });
  ClickUpdate();
  EXPECT_FALSE(ToolRan(false));
  EXPECT_TRUE(Opened().empty());
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Instruction.rfind("The drive you chose is no longer found", 0), 0u)
      << dialogs[1].Instruction;
}
