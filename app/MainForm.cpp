// The main window's lifecycle: construction (scan, drive object, window procedure),
// FormCreate (drivers, language, first selection, tray, autorun), FormActivate and
// FormDestroy.
#include "app/MainForm.h"


#include "app/AlertSetting.h"
#include "app/NComboBox.h"
#include "app/WaitPump.h"
#include "disklib/system/HiTimer.h"
#include "disklib/system/OS.h"
#include "platform/os.h"
#include "ui/Application.h"

using namespace ui;

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The user's decimal separator, for version texts read from drives.
char UserDecimalSeparator() {
  char text[4] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof(text)) > 0 && text[0])
    return text[0];
  return '.';
}

}  // namespace

TfrmMainForm::TfrmMainForm(const StartInfo& start)
    : TForm("TfrmMainForm", "Kestrel", 1008, 441), scan(*this, FolderOf(start.programPath)),
      firmwareUpdate(*this, FolderOf(start.programPath)) {
  PumpWindowMessagesDuringWaits();
  CreateControls();
  DrawPictures();
  ConnectHandlers();
  // Activation runs FormActivate after the activation itself has been handled, so that a
  // message box it shows does not open inside WM_ACTIVATE.
  TWndMethod base = WindowProc;
  WindowProc = [this, base](TMessage& message) {
    if (message.Msg == WM_ACTIVATE && LOWORD(message.WParam) != WA_INACTIVE) {
      const bool first = !activatedOnce_;
      activatedOnce_ = true;
      base(message);
      WindowActivated(first, reinterpret_cast<HWND>(message.LParam));
      return;
    }
    if (message.Msg == kActivateMessage) {
      FormActivate();
      return;
    }
    // The tray icon is a call into the shell's process: it waits until the window has
    // painted its first face, so that the window is not later for it. The icon still comes
    // before anything could need it (FormActivate's hiding into the tray is posted first
    // and only hides the window).
    if (message.Msg == WM_PAINT && !trayIconAsked_) {
      base(message);
      trayIconAsked_ = true;
      PostMessageA(Handle(), kTrayIconMessage, 0, 0);
      return;
    }
    if (message.Msg == kTrayIconMessage) {
      RzTrayIcon1.Enabled = true;
      history.TrayReady();
      return;
    }
    if (message.Msg == kDriveResultMessage) {
      if (lanes) lanes->Deliver();
      return;
    }
    base(message);
  };

  // 1-3: empty lists, the program's folder, the flags.
  programPath = start.programPath;
  programFolder = FolderOf(programPath);
  formCreated = false;
  scanning = false;
  notYetActivated = true;
  supportedCount = 0;

  // 4-5: version, OS code.
  lbVersion->Caption = "v" + GetOwnVersion();
  comboPainter.reset();
  {
    OS os;
    std::string fullText, shortText;
    os.DescribeOs(fullText, shortText, osKind);
  }

  // 6-9: the accelerator package (temporary folder, key table, the system check), and "/u"
  // uninstalling it.
  accelerator.Load(programFolder);
  for (const std::string& argument : start.arguments) {
    if (argument.find("/u") != std::string::npos && accelerator.ready) {
      accelerator.installer.Uninstall();
      HiTimer().WaitMilliseconds(500);
      Application->Terminate();
      endedDuringConstruction_ = true;
      return;
    }
  }

  // 10: device changes through our procedure, before the first scan: one that comes while
  // it runs is served by another.
  oldWindowProc = WindowProc;
  WindowProc = [this](TMessage& message) { MainWindowProc(message); };

  // 11-12: the drive lanes and the first scan, waited for until its first drive is
  // identified (the rest of the list fills in later); no disk at all ends the program
  // without a word.
  decimalSeparator = UserDecimalSeparator();
  historyPage.decimalSeparator = decimalSeparator;
  lanes = std::make_unique<DriveLanes>(Handle(), kDriveResultMessage, commandLog, decimalSeparator);
  // The balloons go through the seam, where the simulated machine keeps them.
  RzTrayIcon1.Notify = os::Shell_NotifyIconW;
  history.SetAlertsOn(alertsetting::Read());
  history.Open(programPath);  // before the first scan: a drive missing since is known then
  RequestScan();
  lanes->WaitWithMessages([this] { return !Drives().empty() || driveList->complete; });
  if (Drives().empty()) {
    Application->Terminate();
    endedDuringConstruction_ = true;
    return;
  }
  Application->ProcessMessages();
}

// FormDestroy runs here, while the fields it releases still exist (the base class's
// destroy event would come after them).
TfrmMainForm::~TfrmMainForm() {
  FormDestroy();
  DetachWindow();  // the procedure set up in the constructor uses this class's members
}

std::string TfrmMainForm::GetOwnVersion() {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(programPath.c_str(), &ignored);
  if (size == 0) return "";
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoA(programPath.c_str(), 0, size, block.data())) return "";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return "";
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS));
}

void TfrmMainForm::FormCreate() {
  formCreated = true;
  SetClientSize(540, 390);
  for (TPanel* page : plTab)
    if (page) page->Left = 8;
  cboPci->Visible = false;

  myIo = std::make_unique<TMyIo>();
  ScanControllers();

  SelectLanguage(os::GetUserDefaultLangID());
  cboDrivesChange(nullptr);
  SampleAtStart();

  comboPainter = std::make_unique<TNComboBox>(cboDrives, Image5->Picture, Image6->Picture,
                                              Image7->Picture, Image11->Picture);
  comboPainter->SetFlags(accelerator.flags);
  comboPainter->Install();
  comboPainter->PaintBox(0, 0);

  currentTab = 1;
  usedShown = 0.0;
  healthShown = 100.0;
  busyOperation = kIdle;
  AdvScrollBox1->ScrollTo(0);

  ApplyLanguageTexts();
  // The tray icon is enabled after the first paint (see the window procedure above).
  Application->OnMinimize = [this](TObject*) { RzTrayIcon1.MinimizeApp(); };

  const bool autorun = !ReadAutorun().empty();
  pmCancel->ImageIndex = autorun ? 1 : -1;
  minimiseOnActivate = autorun;
  pmAlerts->ImageIndex = history.AlertsOn() ? 1 : -1;
}

void TfrmMainForm::WindowActivated(bool first, HWND previous) {
  // Activation from a dialog this window owns (a message box closing) is not a new
  // activation: the message shown on activation would otherwise come back for ever.
  DWORD previousProcess = 0;
  if (previous) GetWindowThreadProcessId(previous, &previousProcess);
  const bool fromOwnForm = previous && previousProcess == GetCurrentProcessId() &&
                           GetWindow(previous, GW_OWNER) != Handle();
  if (first || fromOwnForm) PostMessageA(Handle(), kActivateMessage, 0, 0);
}

void TfrmMainForm::FormActivate() {
  ShowTab(1);
  currentTab = 1;
  notYetActivated = false;
  if (minimiseOnActivate) Application->Minimize();
  // Only the complete list tells that none of the maker's drives is there.
  if (!driveList->complete) supportedCheckPending = true;
  else if (supportedCount == 0) ShowMessageBox(Text(32), 32, "", "", kInformation);
}

void TfrmMainForm::FormDestroy() {
  // The erase worker uses the drive object and the drive record: it ends first.
  secureFormat.WaitForWorker();
  scan.Stop();  // a scan never outlives the window, nor leaves its file behind
  lanes.reset();  // waits for the work running on each lane; nothing is delivered after
  myIo.reset();
  pciFunctions.clear();
  pciFunctions.shrink_to_fit();
}
