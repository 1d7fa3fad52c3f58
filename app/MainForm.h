// The main window: the one owner of the program's state (the drive lanes that do all its
// drive I/O, the shown snapshot of the drive list, the command log, the attributes of the
// selected drive) and of every control. Its handlers live in one file per area of the window:
//   MainForm.cpp          construction, FormCreate, FormActivate, FormDestroy
//   MainFormLayout.cpp    the controls and their places; DashboardPictures.cpp draws them
//   Languages.cpp         the language block and the texts of the controls
//   MessageBox.cpp        ShowMessageBox
//   TrayChrome.cpp        tray icon and menu, close and minimise, autorun, the alerts switch
//   HistorySampling.cpp   the health history's samples and the drive alerts (`history`)
//   DriveList.cpp         the drive list, device changes, SetActionsBusy (DriveLanes.cpp:
//                         the lanes; DriveSnapshot.h: the list)
//   DriveStatus.cpp       the status values of the selected drive
//   Rendering.cpp         tabs, gauges, digits and hover pictures
//   SmartTable.cpp        the S.M.A.R.T. table; NvmeSmartTable.cpp its NVMe health log
//   Trim.cpp              the TRIM indicator and switch
//   HistoryPage.cpp       the history page (plTab[8]), an object of its own (`history`)
//   maintenance/*.cpp     controllers and the PCIe link; the actions, objects of their own
//                         (`secureFormat`, `firmwareUpdate`, `scan`, `accelerator`,
//                         `selfTest`), which
//                         reach the window through ActionWindow (the window-free logic of
//                         every action is the top-level maintenance/ library)
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DriveLanes.h"
#include "app/DriveSnapshot.h"
#include "app/HistorySampling.h"
#include "app/HistoryPage.h"
#include "app/Rendering.h"
#include "app/maintenance/AcceleratorSwitch.h"
#include "app/maintenance/ActionWindow.h"
#include "app/maintenance/DiagnosticScan.h"
#include "app/maintenance/FirmwareUpdate.h"
#include "app/maintenance/SecureFormat.h"
#include "app/maintenance/SelfTest.h"
#include "disklib/device/CommandLog.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/SmartAttribute.h"
#include "disklib/discovery/DiskEnumerator.h"
#include "disklib/discovery/DriveStatusRead.h"
#include "disklib/discovery/HardDrive.h"
#include "disklib/system/TMyIo.h"
#include "maintenance/DriveTarget.h"
#include "maintenance/PciConfig.h"
#include "ui/ComboBox.h"
#include "ui/Form.h"
#include "ui/GlowButton.h"
#include "ui/Image.h"
#include "ui/ImageList.h"
#include "ui/CircularProgress.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/PopupMenu.h"
#include "ui/PushButton.h"
#include "ui/ScrollBox.h"
#include "ui/StringGrid.h"
#include "ui/TaskDialog.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

class TNComboBox;

class TfrmMainForm : public ui::TForm, public ActionWindow {
 public:
  // How the program was started: its arguments, its own file and its folder (with a
  // trailing backslash).
  struct StartInfo {
    std::vector<std::string> arguments;
    std::string programPath;
  };

  // Construction: scans the machine; the application is terminated (Application->Terminated())
  // when "/u" uninstalled the accelerator or no disk was found.
  explicit TfrmMainForm(const StartInfo& start);
  ~TfrmMainForm() override;

  // --- Lifecycle (MainForm.cpp)
  void FormCreate();
  void FormActivate();
  void FormDestroy();
  std::string GetOwnVersion();
  // WM_ACTIVATE, turned into FormActivate when the window becomes the program's active one.
  void WindowActivated(bool first, HWND previous);
  static constexpr UINT kActivateMessage = WM_APP + 1;
  // Posted by the first paint: the tray icon is added then.
  static constexpr UINT kTrayIconMessage = WM_APP + 2;
  // Posted by the drive lanes when work has finished (DriveLanes::Deliver).
  static constexpr UINT kDriveResultMessage = WM_APP + 3;
  // Set when construction ended the application; the window is then never shown.
  bool EndedDuringConstruction() const { return endedDuringConstruction_; }

  // --- Languages (Languages.cpp)
  void SelectLanguage(uint16_t languageId);
  void ApplyLanguageTexts();
  void ArrangeLocalisedControls() override;
  std::string Text(int n) const override;
  uint16_t LanguageBase() const override { return languageBase; }

  // --- Messages (MessageBox.cpp)
  bool ShowMessageBox(const std::string& text, int id, const std::string& noCaption,
                      const std::string& yesCaption, int kind, bool defaultNo = false) override;

  // --- Tray icon, window chrome and autorun (TrayChrome.cpp)
  void lbCloseClick(ui::TObject* sender);
  void lbCloseMouseEnter(ui::TObject* sender);
  void lbCloseMouseLeave(ui::TObject* sender);
  void lbMiniClick(ui::TObject* sender);
  void lbMiniMouseEnter(ui::TObject* sender);
  void lbMiniMouseLeave(ui::TObject* sender);
  void pmCancelClick(ui::TObject* sender);
  void CloseKestrel1Click(ui::TObject* sender);
  void Button1Click(ui::TObject* sender);
  // The tray icon's hint (the selected drive with its life and temperature) and its warning
  // badge, after each status refresh of the selected drive.
  void RefreshTray();
  // The remaining life the dashboard shows, 0 ... 100; -1 when none is known.
  int RemainingLife() const;
  static constexpr int kTrayIconPlain = 0, kTrayIconWarned = 2;  // in ImageList2
    std::string ReadAutorun();
  bool EnableAutorun(const std::string& path);
  bool DisableAutorun();
  // The alerts switch: ticked when on, kept in the user's settings (AlertSetting.h).
  void pmAlertsClick(ui::TObject* sender);
  // Every maker's drive sampled for the history (hourly; at start the drives not shown,
  // whose sample the status refresh does not make).
  void tmrHistoryTimer(ui::TObject* sender);
  void SampleAtStart();

  // --- Drive list and selection (DriveList.cpp)
  // Asks the machine lane for a scan; one asked for while a scan runs follows it.
  void RequestScan();
  // Replaces the shown list with `snapshot` of scan `generation` (dropped when a newer scan
  // has been asked for): the selected drive is kept by identity, else the first is chosen.
  void InstallDriveList(DriveSnapshotPtr snapshot, int generation);
  const std::vector<_HARD_DRIVE>& Drives() const override { return driveList->drives; }
  const std::vector<_VOLUME>& MachineVolumes() const override {
    return driveList->machineVolumes;
  }
  void cboDrivesChange(ui::TObject* sender);
  void MainWindowProc(ui::TMessage& message);
  void tmrRescanTimer(ui::TObject* sender);
  void SetActionsBusy(bool busy) override;
  void SetBusyOperation(BusyOperation operation) override { busyOperation = operation; }
  bool IsSupported(const _HARD_DRIVE& drive) const override;
  // The record of the drive chosen in the list, in the shown snapshot; nullptr when none is
  // chosen.
  const _HARD_DRIVE* SelectedDrive() const override;
  int SelectedIndex() const override { return cboDrives->ItemIndex(); }
  // Whether the drive of `target` is the one the window shows: a result read for another
  // drive, or for a drive no longer listed, is dropped.
  bool IsShownDrive(const DriveTarget& target) const override;
  void ShowAcceleratorMarks() override;
  DriveLanes& Lanes() override { return *lanes; }
  // One text drawn centred over the emptied drive list (while it is rebuilt or erased).
  void DrawOnDriveList(const std::string& text) override;

  // --- Status refresh (DriveStatus.cpp)
  // Asks the selected drive's lane for its status; the tiles show it when it arrives, and
  // only while that drive is still the one shown.
  void RefreshDriveStatus();
  // Every status tile empty: a newly chosen drive's figures have not been read yet.
  void ShowStatusPending();
  // The tiles of a status record: capacity, space, link, temperature, life, and the warning
  // of a worn drive.
  void ShowDriveStatus(const DriveStatus& status);
  // Free and used space of the record against its capacity in binary GB.
  void ShowVolumeSpace(const DriveStatus& status);
  // The life gauge: a needle aimed at the record's life, or the grey gauge.
  void ShowLife(const DriveStatus& status);
  // The grey gauge without a needle.
  void ShowNoLife();
  void tmrLifeTimer(ui::TObject* sender);

  // --- Rendering (Rendering.cpp)
  void btnTab1Click(ui::TObject* sender);
  void ShowTab(int n);
  // The history page with `graph` of the chosen drive; Esc and its link go back to the
  // status page.
  void OpenHistory(HistoryGraph graph);
  static constexpr int kHistoryTab = 8;
  int CurrentTab() const override { return currentTab; }
  HWND Owner() const override { return Handle(); }
  void ShowCapacity(double x);
  void ShowFreeSpace(double kib);
  void ShowUsedSpace(double kib);
  void ShowLinkSpeed(double gbps);
  void DrawUsedGauge(double percent);
  void DrawHealthNeedle(int value);
  void tmrUsedTimer(ui::TObject* sender);
  void tmrARSTimer(ui::TObject* sender);
  // The thermometer and the hint of Label11 for a drive temperature in °C (-1: none read).
  void ShowTemperature(int celsius);
  void ActionMouseEnter(ui::TObject* sender);  // lbFormat, lbUpdate, lbVelocache, lbScan
  void ActionMouseLeave(ui::TObject* sender);
  // The window moved to a screen of another DPI: every picture drawn again at it.
  void FormDpiChanged(ui::TObject* sender);

  // --- S.M.A.R.T. table (SmartTable.cpp)
  // Asks the drive's lane for the selected drive's table; the grid stays empty until it
  // arrives.
  void RefreshSmartTable();
  void ShowSmartAttributes(const std::string& model,
                           const std::vector<_SMART_ATTRIBUTE_DATA>& attributes);
  // The maker's NVMe drive: its health log's fields in the same grid (NvmeSmartTable.cpp);
  // nullptr: none read (yet).
  // `rowsOfAnother`: the grid holds another drive's rows, emptied first.
  void RefreshNvmeSmartTable(const _HARD_DRIVE& drive, bool rowsOfAnother);
  void ShowNvmeHealthFields(const _NVME_HEALTH* health);
  void StringGrid1DrawCell(ui::TObject* sender, int column, int row, RECT rect,
                           ui::TGridDrawState state);
  void StringGrid1Click(ui::TObject* sender);
  // Column widths from the texts shown: all five columns inside the grid in every language.
  void ShowAttributeHeaders();  // the attribute page's five columns
  void FitSmartColumns();

  // --- TRIM (Trim.cpp)
  void RefreshTrimState();
  void ShowTrimSwitch(bool on, bool clickable);
  void lbTrimClick(ui::TObject* sender);
  void lbTrimMouseEnter(ui::TObject* sender);
  void lbTrimMouseLeave(ui::TObject* sender);

  // --- Maintenance (maintenance/): the actions are objects of their own (fields below);
  // the handlers forward to them.
  bool ActionMayStart() const override { return busyOperation == kIdle && !scanning; }
  // The one target rule of every action (maintenance/TargetCheck.cpp).
  bool ReconfirmTarget(DriveTarget& target, _HARD_DRIVE& found, int goneMessage = 122,
                       std::vector<_VOLUME>* machineVolumes = nullptr) override;
  void UpdateListedRecord(const _HARD_DRIVE& fresh) override;
  CommandLog& WindowLog() override { return commandLog; }
  void lbFormatClick(ui::TObject*) { secureFormat.Click(); }
  void lbUpdateClick(ui::TObject*) { firmwareUpdate.Click(); }
  // The tray's entry (TrayChrome.cpp): told when none of the maker's drives is there.
  void FWUpdate1Click(ui::TObject* sender);
  void lbScanClick(ui::TObject*) { scan.Click(); }
  void lbVelocacheClick(ui::TObject*) { accelerator.Click(); }
  // The diagnostic page's way to the self-test page.
  void btnSelfTestClick(ui::TObject*);
  void ScanControllers();
  // PCI configuration space through the port library (maintenance/Controllers.cpp).
  bool ReadPciFunction(uint8_t bus, uint8_t device, uint8_t function, pci_cfg& cfg);
  void ReadPciConfigSpace(uint8_t bus, uint8_t device, uint8_t function, int count,
                          uint8_t* buffer);
  uint32_t ReadPciDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
  // "Gen%dx%d" of the first listed controller on `bus` with a PCI Express capability, or
  // "---".
  std::string PcieLinkText(int bus);

  // ===== Controls (created by MainFormLayout.cpp; owned by their containers)
  ui::TLabel *lbTitle = nullptr, *lbVersion = nullptr;
  ui::TLabel *lbClose = nullptr, *lbMini = nullptr;  // click areas over the two glyphs
  ui::TImage *imgClose = nullptr, *imgMini = nullptr;  // the glyphs, shown under the pointer
  ui::TComboBox* cboDrives = nullptr;
  ui::TComboBox* cboPci = nullptr;
  ui::TGlowButton* btnTab[10] = {};  // btnTab[1] ... btnTab[7]; pages 8 and 9 have none
  ui::TPanel* plTab[10] = {};        // plTab[1] ... plTab[8], plTab[9] the drive's self-test
  ui::TPushButton* Button1 = nullptr;  // "Restore", outside the visible window: out of the tray
  // Digit pictures 0 ... 9 of the link speed, never shown themselves.
  ui::TImage* imgS[10] = {};

  // Page 1: drive status.
  ui::TImage* imgStyle1 = nullptr;   // the page's tiles with their drawn captions ("FREE", "USED")
  ui::TImage* imgUsed100 = nullptr;  // the whole used-space disc, which imgUsed is cut from
  ui::TImage* imgUsed = nullptr;     // the used-space disc's sector as far as the space is used
  ui::TLabel *lbCap = nullptr, *lbFreeCap = nullptr, *lbUsedCap = nullptr;
  ui::TImage* imgHealth1 = nullptr;  // the coloured health gauge, shown with a known life
  ui::TImage* imgHealth2 = nullptr;  // the grey health gauge beneath it
  ui::TImage* imgARS = nullptr;      // the health gauge's needle
  ui::TImage* imgTemp1 = nullptr;    // the green thermometer
  ui::TImage* imgTemp2 = nullptr;    // the red thermometer, at a hot temperature
  ui::TImage* Image10 = nullptr;     // the grey thermometer beneath both
  // The remaining life ("97 %") beside the gauge and the temperature ("35 °C") beside the
  // thermometer; empty without a value.
  ui::TLabel *lbLife = nullptr, *lbTemperature = nullptr;
  // Click areas over the health and temperature tiles (below their captions, whose hints
  // stay theirs): each opens the history page.
  ui::TLabel *lbHealthTile = nullptr, *lbTemperatureTile = nullptr;
  ui::TImage* imgSata1 = nullptr;  // the link speed's whole digit
  ui::TImage* imgDot = nullptr;    // the link speed's decimal point
  ui::TImage* imgSata2 = nullptr;  // the link speed's tenths digit
  ui::TImage* imgDash = nullptr;   // the dash in place of the digits without a speed
  ui::TLabel *lbSataUnit = nullptr, *lblLinkSpeed = nullptr;
  ui::TImage *imgTrimOn = nullptr, *imgTrimOff = nullptr;
  ui::TImage *imgTrimOnL = nullptr, *imgTrimOffL = nullptr;  // lit: the pointer over the switch
  ui::TLabel* lbTrim = nullptr;
  ui::TLabel* Label3 = nullptr;   // the "CAPACITY" caption
  ui::TLabel* Label2 = nullptr;   // the "HEALTH" caption
  ui::TLabel* Label4 = nullptr;   // the "SATA SPEED" caption ("PCIe SPEED" for a PCIe drive)
  ui::TLabel* Label11 = nullptr;  // the "TEMPERATURE" caption; its hint gives the temperature
  ui::TLabel* Label44 = nullptr;  // the "TRIM" caption, also the switch's accessible name
  ui::TLabel* Label7 = nullptr;   // the hint area over the drawn "FREE" caption
  ui::TLabel* Label5 = nullptr;   // the hint area over the drawn "USED" caption

  // Pages 2, 3, 5 and 6 each have: imgStyleN the page's background, imgTN the action
  // button, imgTNh that button lit under the pointer, a ...W label the button's caption and
  // the action's label (lbFormat, lbUpdate, lbVelocache, lbScan) the click area over it.
  // Page 2: secure format.
  ui::TImage *imgStyle2 = nullptr, *imgT2 = nullptr, *imgT2h = nullptr;
  ui::TLabel *lbFormatInfo = nullptr, *lbFormatW = nullptr, *lbFormat = nullptr;
  // Page 3: firmware update.
  ui::TImage *imgStyle3 = nullptr, *imgT3 = nullptr, *imgT3h = nullptr;
  ui::TLabel *lbUpdateInfo = nullptr, *lbUpdateW = nullptr, *lbUpdate = nullptr;
  // Page 4: information.
  ui::TScrollBox* AdvScrollBox1 = nullptr;  // scrolls the information texts
  ui::TLabel* lbBackground = nullptr;       // fills the scroll box behind the texts
  ui::TLabel* lbInfo[8] = {};  // lbInfo[1] ... lbInfo[7]
  // Page 5: accelerator.
  ui::TImage *imgStyle5 = nullptr, *imgT5 = nullptr, *imgT5h = nullptr,
             *ImgVelocacheIcon = nullptr;
  ui::TLabel *lbVelocacheInfo = nullptr, *lbVelocacheW = nullptr, *lbVelocache = nullptr;
  // Page 6: diagnostic scan.
  ui::TImage *imgStyle6 = nullptr, *imgT6 = nullptr, *imgT6h = nullptr;
  ui::TLabel *lbDiagnosticInfo = nullptr, *lbScanW = nullptr, *lbScan = nullptr;
  ui::TCircularProgress *pgRead = nullptr, *pgWrite = nullptr;
  ui::TLabel *lbRScanW = nullptr, *lbWScanW = nullptr;  // "Read Scan", "Write Scan" under the rings
  ui::TLabel *lbRSpeed = nullptr, *lbWSpeed = nullptr;
  ui::TLabel *lbRRet = nullptr, *lbWRet = nullptr;  // each ring's state: "SCANNING", "PASS", ...
  ui::TGlowButton* btnSelfTest = nullptr;  // opens the self-test page (9)
  // Page 7: S.M.A.R.T. details.
  ui::TImage* Image12 = nullptr;  // the title strip over the table
  ui::TLabel* lbSmartInfo = nullptr;
  ui::TStringGrid* StringGrid1 = nullptr;  // the attribute table
  ui::TLabel* lbSmartHistory = nullptr;    // the link to the drive's history
  // Page 9: the drive's own self-test (its controls are SelfTest::Controls).
  ui::TGlowButton *btnSelfTestShort = nullptr, *btnSelfTestExtended = nullptr,
                  *btnSelfTestAbort = nullptr;
  ui::TLabel *lbSelfTestEstimate = nullptr, *lbSelfTestState = nullptr,
             *lbSelfTestPercent = nullptr;
  ui::TCircularProgress* pgSelfTest = nullptr;
  ui::TStringGrid* sgSelfTestLog = nullptr;

  // Drive-list pictures for the combobox painter.
  ui::TImage* Image5 = nullptr;   // the drive icon
  ui::TImage* Image6 = nullptr;   // the box's three faces by state, side by side
  ui::TImage* Image7 = nullptr;   // the arrow
  ui::TImage* Image11 = nullptr;  // the drive icon with the accelerator's green mark

  ui::TTimer tmrUsed{50, false};      // steps the used-space disc toward its value
  ui::TTimer tmrARS{10, false};       // steps the health needle toward its value
  ui::TTimer tmrRescan{1000, false};  // the deferred rescan after device changes
  ui::TTimer tmrLife{600000, true};   // refreshes the status every ten minutes
  ui::TTimer tmrHistory{3600000, true};  // samples every maker's drive every hour
  ui::TTaskDialog tdQuestion, tdInfo, tdError;
  ui::TImageList ImageList2{16, 16};  // the tray icon, its warned form and the menu's tick
  ui::TPopupMenu PopupMenu1;          // the tray icon's menu
  ui::TMenuItem* pmCancel = nullptr;  // "Stay on Corner": start with Windows, ticked when on
  ui::TMenuItem* pmAlerts = nullptr;  // "Drive Alerts": balloons and Event Log entries, ticked when on
  ui::TMenuItem *FWUpdate1 = nullptr, *CloseKestrel1 = nullptr;
  ui::TTrayIcon RzTrayIcon1;  // the tray icon

  // ===== Fields
  CommandLog commandLog;
  // The drive lanes (all drive I/O), and the list they last scanned: never changed, only
  // replaced whole.
  std::unique_ptr<DriveLanes> lanes;
  DriveSnapshotPtr driveList = std::make_shared<DriveSnapshot>();
  int scanGeneration = 0;   // scans asked for so far
  bool rescanQueued = false;  // a device change came while a scan ran
  bool supportedCheckPending = false;  // message 32 waits for the complete list
  // The drive whose figures the window shows, and the scan it was chosen from.
  DriveTarget shownTarget;
  int shownGeneration = 0;
  DriveTarget gridTarget;  // the drive whose rows the S.M.A.R.T. grid holds
  char decimalSeparator = '.';  // the user's, for version texts read from drives
  std::vector<_SMART_ATTRIBUTE_DATA> smartAttributes;
  ui::TWndMethod oldWindowProc;
  std::unique_ptr<TNComboBox> comboPainter;
  bool formCreated = false;
  bool scanning = false;
  bool notYetActivated = true;
  int supportedCount = 0;
  double linkSpeed = 0;
  int driveTemperature = kNoTemperature;  // °C of the selected drive, when read
  int hotCelsius = kHotCelsius;  // red from here on; an NVMe drive may give its own
  // Whether each of the maker's drives (by device path) showed trouble at its last status
  // refresh: less than 20 % life left, or a red temperature.
  std::map<std::string, bool> driveTrouble;
  int currentTab = 1;
  double usedShown = 0, usedStep = 1, usedTarget = 0;
  double healthShown = 100, healthStep = -1, healthTarget = 100;
  uint16_t languageBase = 30000;
  bool minimiseOnActivate = false;
  int busyOperation = kIdle;
  bool isPcie = false;
  int osKind = 0;
  int trimRegistryValue = 0;
  std::string trimQueryText;
  // What the TRIM switch shows, and whether a click switches it (ShowTrimSwitch sets both).
  bool trimOn = false;
  bool trimSwitchable = false;
  std::unique_ptr<TMyIo> myIo;
  std::vector<pci_cfg> pciFunctions;

  // The program's folder with a trailing backslash, and the program file.
  std::string programFolder;
  std::string programPath;

  // The actions that are objects of their own.
  DiagnosticScan scan;
  AcceleratorSwitch accelerator{*this};
  SecureFormat secureFormat{*this};
  FirmwareUpdate firmwareUpdate;
  SelfTest selfTest{*this};
  // The health history and the drive alerts.
  HistorySampling history{*this};
  bool startSamplePending = true;  // the drives not shown are sampled once the list is complete
  HistoryPage historyPage{*this};

 private:
  void CreateControls();          // MainFormLayout.cpp
  void DrawPictures();            // DashboardPictures.cpp
  void ConnectHandlers();         // MainFormLayout.cpp
  bool endedDuringConstruction_ = false;
  bool activatedOnce_ = false;
  bool trayIconAsked_ = false;  // the first paint has posted kTrayIconMessage
};
