// The window's controls, their places and their handlers. The window is designed larger
// than it is shown (the accelerator tab button and the hand-over button lie outside the
// visible 540 x 390); pages are 523 x 294 and sit between the title band and the tab row.
// Pictures and labels that are only placed and styled are rows of tables, in the order they
// are made: a later one lies above an earlier one.
#include <oleacc.h>

#include <cstddef>

#include "app/MainForm.h"
#include "app/SmartTable.h"
#include "ui/Theme.h"

using namespace ui;

namespace {

TLabel* MakeLabel(TContainer* parent, const char* name, int x, int y, int width, int height,
                  TColor colour = theme::Text, int fontHeight = theme::FontHeight,
                  bool bold = false) {
  auto* label = new TLabel(parent);
  label->Name = name;
  label->SetBounds(x, y, width, height);
  label->Font.Color = colour;
  label->Font.Height = fontHeight;
  label->Font.Bold = bold;
  return label;
}

// A transparent label that only catches the mouse over a picture.
TLabel* MakeClickArea(TContainer* parent, const char* name, int x, int y, int width, int height) {
  TLabel* label = MakeLabel(parent, name, x, y, width, height);
  label->Cursor = crHandPoint;
  return label;
}

// A button of its own face, reached by the keyboard.
TGlowButton* MakeButton(TContainer* parent, const char* name, int x, int y, int width,
                        int height) {
  auto* button = new TGlowButton(parent);
  button->Name = name;
  button->SetBounds(x, y, width, height);
  button->TabStop = true;
  return button;
}

TImage* MakeImage(TContainer* parent, const char* name, int x, int y, int width, int height,
                  bool visible = true) {
  auto* image = new TImage(parent);
  image->Name = name;
  image->SetBounds(x, y, width, height);
  image->Visible = visible;
  return image;
}

// How a label writes: colour, font height and weight, alignment, whether it fits its text,
// and a fixed caption (the others get theirs from the language).
struct Look {
  TColor colour;
  int font;
  bool bold;
  TAlignment alignment = taLeftJustify;
  bool autoSize = false;
  const char* caption = nullptr;
};
constexpr Look kPlain = {theme::Text, theme::FontHeight, false};
constexpr Look kTileCaption = {theme::TextDim, 11, true};  // "CAPACITY", "HEALTH", ...
// The figures beside the gauges, at the height their fitting to the tile assumes.
constexpr Look kFigure = {theme::Text, kFigureHeight, true};

Look Captioned(Look look, const char* caption) {
  look.caption = caption;
  return look;
}

// One picture, label or click area of the window, and the form's member that holds it.
struct Place {
  enum Kind { Picture, Text, ClickArea } kind;
  TImage* TfrmMainForm::*image;
  TLabel* TfrmMainForm::*label;
  const char* name;
  int left, top, width, height;
  bool visible;
  Look look;
};

Place PictureAt(TImage* TfrmMainForm::*member, const char* name, int left, int top, int width,
                int height, bool visible = true) {
  return {Place::Picture, member, nullptr, name, left, top, width, height, visible, kPlain};
}
Place TextAt(TLabel* TfrmMainForm::*member, const char* name, int left, int top, int width,
             int height, Look look = kPlain, bool visible = true) {
  return {Place::Text, nullptr, member, name, left, top, width, height, visible, look};
}
Place ClickAreaAt(TLabel* TfrmMainForm::*member, const char* name, int left, int top,
                  int width, int height) {
  return {Place::ClickArea, nullptr, member, name, left, top, width, height, true, kPlain};
}

// Makes the table's controls on parent, in its order.
template <size_t N>
void MakeAll(TfrmMainForm& form, TContainer* parent, const Place (&places)[N]) {
  for (const Place& place : places) {
    if (place.kind == Place::Picture) {
      form.*place.image = MakeImage(parent, place.name, place.left, place.top, place.width,
                                    place.height, place.visible);
      continue;
    }
    TLabel* label =
        place.kind == Place::ClickArea
            ? MakeClickArea(parent, place.name, place.left, place.top, place.width, place.height)
            : MakeLabel(parent, place.name, place.left, place.top, place.width, place.height,
                        place.look.colour, place.look.font, place.look.bold);
    if (place.look.alignment != taLeftJustify) label->Alignment = place.look.alignment;
    if (place.look.autoSize) label->AutoSize = true;
    if (place.look.caption) label->Caption = place.look.caption;
    if (!place.visible) label->Visible = false;
    form.*place.label = label;
  }
}

// Centred caption of an action button.
TLabel* MakeActionCaption(TContainer* parent, const char* name, const TImage* button) {
  TLabel* label = MakeLabel(parent, name, button->Left, button->Top + 12, button->Width, 17,
                            theme::Text, 14, true);
  label->AutoSize = true;
  return label;
}

using F = TfrmMainForm;

// Title band.
const Place kTitleBand[] = {
    TextAt(&F::lbTitle, "lbTitle", 40, 8, 80, 20,
           {theme::Text, 18, true, taLeftJustify, true, "Kestrel"}),
    TextAt(&F::lbVersion, "lbVersion", 122, 14, 80, 14,
           {theme::TextDim, 11, false, taLeftJustify, true}),
    PictureAt(&F::imgMini, "imgMini", 492, 10, 16, 17, false),
    PictureAt(&F::imgClose, "imgClose", 514, 10, 16, 17, false),
    ClickAreaAt(&F::lbMini, "lbMini", 492, 10, 16, 17),
    ClickAreaAt(&F::lbClose, "lbClose", 514, 10, 16, 17),
};

// Pictures that are only ever copied from (beside the digits imgS0 ... imgS9).
const Place kCopiedPictures[] = {
    PictureAt(&F::Image5, "Image5", 560, 50, 27, 20, false),
    PictureAt(&F::Image6, "Image6", 560, 80, 156, 38, false),
    PictureAt(&F::Image7, "Image7", 600, 50, 20, 10, false),
    PictureAt(&F::Image11, "Image11", 630, 50, 27, 20, false),
};

// Page 1: drive status. The grey gauge and thermometer lie beneath the coloured ones and show
// where those are hidden (a foreign drive, no health source, no temperature). The gauge and
// the thermometer stand left of their tiles' middle: their figures follow them on the right.
const Place kStatusPage[] = {
    PictureAt(&F::imgUsed100, "imgUsed100", 26, 150, 130, 130),
    PictureAt(&F::imgStyle1, "imgStyle1", 0, 0, 523, 294),
    TextAt(&F::Label3, "Label3", 16, 54, 120, 14, Captioned(kTileCaption, "CAPACITY")),
    TextAt(&F::lbCap, "lbCap", 16, 68, 180, 40, {theme::Accent, 32, true, taRightJustify}),
    TextAt(&F::Label7, "Label7", 272, 56, 80, 24),
    TextAt(&F::Label5, "Label5", 272, 84, 80, 24),
    TextAt(&F::lbFreeCap, "lbFreeCap", 357, 58, 120, 20, {theme::Text, 16, true, taRightJustify}),
    TextAt(&F::lbUsedCap, "lbUsedCap", 357, 86, 120, 20, {theme::Text, 16, true, taRightJustify}),
    PictureAt(&F::imgUsed, "imgUsed", 26, 150, 130, 130),
    TextAt(&F::Label2, "Label2", 192, 130, 140, 14, Captioned(kTileCaption, "HEALTH")),
    PictureAt(&F::imgHealth2, "imgHealth2", 204, 148, 77, 48),
    PictureAt(&F::imgHealth1, "imgHealth1", 204, 148, 77, 48),
    PictureAt(&F::imgARS, "imgARS", 206, 154, 72, 76),
    TextAt(&F::lbLife, "lbLife", 284, 170, 58, 20, kFigure),
    TextAt(&F::Label11, "Label11", 362, 130, 140, 14, Captioned(kTileCaption, "TEMPERATURE")),
    PictureAt(&F::Image10, "Image10", 394, 154, 40, 40),
    PictureAt(&F::imgTemp2, "imgTemp2", 394, 154, 40, 40, false),
    PictureAt(&F::imgTemp1, "imgTemp1", 394, 154, 40, 40),
    TextAt(&F::lbTemperature, "lbTemperature", 438, 164, 68, 20, kFigure),
    TextAt(&F::Label4, "Label4", 192, 216, 140, 14, Captioned(kTileCaption, "SATA SPEED")),
    PictureAt(&F::imgSata1, "imgSata1", 214, 244, 21, 27),
    PictureAt(&F::imgDot, "imgDot", 238, 266, 4, 5),
    PictureAt(&F::imgSata2, "imgSata2", 245, 244, 21, 27),
    TextAt(&F::lbSataUnit, "lbSataUnit", 272, 254, 40, 16,
           {theme::TextDim, 13, true, taLeftJustify, false, "Gb/s"}),
    PictureAt(&F::imgDash, "imgDash", 214, 255, 52, 5, false),
    TextAt(&F::lblLinkSpeed, "lblLinkSpeed", 192, 246, 150, 24,
           {0x808080, 18, true, taCenter, false, "---"}, false),
    TextAt(&F::Label44, "Label44", 362, 216, 140, 14, Captioned(kTileCaption, "TRIM")),
    PictureAt(&F::imgTrimOn, "imgTrimOn", 396, 242, 77, 31, false),
    PictureAt(&F::imgTrimOff, "imgTrimOff", 396, 242, 77, 31),
    PictureAt(&F::imgTrimOnL, "imgTrimOnL", 396, 242, 77, 31, false),
    PictureAt(&F::imgTrimOffL, "imgTrimOffL", 396, 242, 77, 31, false),
    TextAt(&F::lbTrim, "lbTrim", 394, 241, 81, 33),
    ClickAreaAt(&F::lbHealthTile, "lbHealthTile", 192, 146, 150, 66),
    ClickAreaAt(&F::lbTemperatureTile, "lbTemperatureTile", 362, 146, 150, 66),
};

// Page 6: the diagnostic scan's figures under its two rings (the speeds measure themselves:
// the scan fits each inside its ring), then its button.
constexpr Look kSpeed = {theme::Text, 20, true, taLeftJustify, true};
constexpr Look kRetries = {theme::TextDim, 11, false, taCenter};
constexpr Look kScanCaption = {theme::Text, 14, true, taLeftJustify, true};
const Place kScanFigures[] = {
    TextAt(&F::lbRSpeed, "lbRSpeed", 34, 108, 120, 26, kSpeed),
    TextAt(&F::lbWSpeed, "lbWSpeed", 184, 108, 120, 26, kSpeed),
    TextAt(&F::lbRRet, "lbRRet", 34, 132, 120, 16, kRetries),
    TextAt(&F::lbWRet, "lbWRet", 184, 132, 120, 16, kRetries),
    TextAt(&F::lbRScanW, "lbRScanW", 34, 192, 120, 17, kScanCaption),
    TextAt(&F::lbWScanW, "lbWScanW", 184, 192, 120, 17, kScanCaption),
};
const Place kScanButton[] = {
    PictureAt(&F::imgT6, "imgT6", 322, 150, 120, 50),
    PictureAt(&F::imgT6h, "imgT6h", 322, 150, 120, 50, false),
    TextAt(&F::lbScanW, "lbScanW", 322, 165, 120, 17, kScanCaption),
    ClickAreaAt(&F::lbScan, "lbScan", 322, 150, 120, 50),
};

struct ActionPageNames {
  const char *style, *info, *button, *lit, *caption, *click;
};

struct ActionPage {
  TImage *style, *button, *lit;
  TLabel *info, *caption, *click;
};

// A page with its background, an information text and one action button: the button's
// picture, its highlighted picture, its caption and the transparent area that takes clicks.
ActionPage MakeActionPage(TPanel* page, const ActionPageNames& names) {
  ActionPage made;
  made.style = MakeImage(page, names.style, 0, 0, 523, 294);
  made.info = MakeLabel(page, names.info, 180, 72, 320, 110, theme::Text, 14);
  made.info->WordWrap = true;
  made.button = MakeImage(page, names.button, 280, 214, 140, 44);
  made.lit = MakeImage(page, names.lit, 280, 214, 140, 44, false);
  made.caption = MakeActionCaption(page, names.caption, made.button);
  made.click = MakeClickArea(page, names.click, 280, 214, 140, 44);
  return made;
}

// Page 4: information texts in a scroll box; the drive list is hidden on this page.
void MakeInformationPage(F& form, TPanel* page) {
  form.AdvScrollBox1 = new TScrollBox(page);
  form.AdvScrollBox1->Name = "AdvScrollBox1";
  form.AdvScrollBox1->SetBounds(0, 0, 523, 294);
  form.AdvScrollBox1->Color = theme::Surface;
  form.lbBackground = MakeLabel(form.AdvScrollBox1, "lbBackground", 0, 0, 515, 294);
  form.lbBackground->Transparent = false;
  form.lbBackground->Color = theme::Surface;
  for (int i = 1; i <= 7; ++i) {
    form.lbInfo[i] = MakeLabel(form.AdvScrollBox1, ("lbInfo" + std::to_string(i)).c_str(), 16,
                               14, 483, 20, theme::Text, 13);
    form.lbInfo[i]->WordWrap = true;
    form.lbInfo[i]->AutoSize = true;
  }
}

// Page 6: the diagnostic scan, a ring for each direction.
void MakeScanPage(F& form, TPanel* page) {
  form.imgStyle6 = MakeImage(page, "imgStyle6", 0, 0, 523, 294);
  form.pgRead = new TCircularProgress(page);
  form.pgRead->Name = "pgRead";
  form.pgRead->SetBounds(34, 62, 120, 120);
  form.pgWrite = new TCircularProgress(page);
  form.pgWrite->Name = "pgWrite";
  form.pgWrite->SetBounds(184, 62, 120, 120);
  for (TCircularProgress* ring : {form.pgRead, form.pgWrite}) {
    ring->Enabled = false;
    ring->ActiveSegmentColor = 0xFFFF00;
    ring->InactiveSegmentColor = 0x363636;
    ring->ProgressColor = 0x00FF00;
    ring->TransitionColor = 0x800000;
  }
  MakeAll(form, page, kScanFigures);
  form.lbDiagnosticInfo = MakeLabel(page, "lbDiagnosticInfo", 322, 62, 190, 80, theme::Text, 13);
  form.lbDiagnosticInfo->WordWrap = true;
  MakeAll(form, page, kScanButton);
  form.btnSelfTest = MakeButton(page, "btnSelfTest", 322, 222, 184, 36);
}

// A table of the window (its header row fixed), drawn by DrawTableCell.
TStringGrid* MakeTable(TContainer* parent, const char* name, int x, int y, int width, int height,
                       int columns, int rows) {
  auto* grid = new TStringGrid(parent);
  grid->Name = name;
  grid->SetBounds(x, y, width, height);
  grid->Color = clBlack;
  grid->Font.Name = "Segoe UI";
  grid->Font.Height = 11;
  grid->ColCount = columns;
  grid->RowCount = rows;
  grid->FixedRows = 1;
  return grid;
}

// Page 9: the drive's own self-test. Its buttons (Abort in the place of Short: it is offered
// only while a test runs, the others only while none does), the estimated times and the
// state beside the progress ring, and the log of past tests under them. The diagnostic page
// leads to it: its buttons, texts and a log table do not fit beside the two rings.
void MakeSelfTestPage(F& form, TPanel* page) {
  form.btnSelfTestShort = MakeButton(page, "btnSelfTestShort", 12, 52, 156, 34);
  form.btnSelfTestExtended = MakeButton(page, "btnSelfTestExtended", 176, 52, 156, 34);
  form.btnSelfTestAbort = MakeButton(page, "btnSelfTestAbort", 12, 52, 156, 34);
  form.lbSelfTestEstimate =
      MakeLabel(page, "lbSelfTestEstimate", 12, 92, 392, 16, theme::TextDim, 11);
  form.lbSelfTestState = MakeLabel(page, "lbSelfTestState", 12, 108, 392, 66, theme::Text, 12, true);
  form.lbSelfTestState->WordWrap = true;
  form.pgSelfTest = new TCircularProgress(page);
  form.pgSelfTest->Name = "pgSelfTest";
  form.pgSelfTest->SetBounds(414, 50, 96, 96);
  form.pgSelfTest->InactiveSegmentColor = 0x363636;
  form.lbSelfTestPercent =
      MakeLabel(page, "lbSelfTestPercent", 414, 88, 96, 20, theme::Text, 16, true);
  form.lbSelfTestPercent->AutoSize = true;
  TStringGrid* grid = form.sgSelfTestLog = MakeTable(page, "sgSelfTestLog", 2, 178, 518, 114, 4, 1);
  grid->ColSizing = false;
  form.selfTest.controls = {form.btnSelfTestShort, form.btnSelfTestExtended, form.btnSelfTestAbort,
                            form.lbSelfTestEstimate, form.lbSelfTestState, form.pgSelfTest,
                            form.lbSelfTestPercent, grid};
  // Nothing is offered before the drive has said what it has.
  TControl* offered[] = {form.btnSelfTestShort, form.btnSelfTestExtended, form.btnSelfTestAbort,
                         form.pgSelfTest, form.lbSelfTestPercent};
  for (TControl* control : offered) control->Visible = false;
}

// Page 7: S.M.A.R.T. details, a title strip over the attribute table.
void MakeSmartPage(F& form, TPanel* page) {
  form.Image12 = MakeImage(page, "Image12", 0, 44, 523, 24);
  form.lbSmartInfo = MakeLabel(page, "lbSmartInfo", 0, 48, 200, 17, theme::Text, 13, true);
  form.lbSmartInfo->Alignment = taCenter;
  TStringGrid* grid = form.StringGrid1 = MakeTable(page, "StringGrid1", 2, 68, 518, 226, 5, 2);
  const int widths[5] = {42, 232, 99, 99, 100};
  for (int c = 0; c < 5; ++c) grid->SetColWidth(c, widths[c]);
  // At the right end of the title strip (placed there once its text is known).
  form.lbSmartHistory = MakeClickArea(page, "lbSmartHistory", 420, 48, 96, 17);
  form.lbSmartHistory->Font.Color = theme::Accent;
  form.lbSmartHistory->Font.Bold = true;
  form.lbSmartHistory->AutoSize = true;
}

// The tab row; btnTab5 lies outside the visible window.
void MakeTabRow(F& form) {
  struct TabPlace {
    int tag;
    const char* caption;
    int left, top;
  };
  const TabPlace tabs[] = {{1, "DRIVE\n STATUS", 15, 335},   {4, "Kestrel\n  INFO", 100, 335},
                           {2, "SECURE\n FORMAT", 185, 335}, {3, "FW\n     UPDATE", 270, 335},
                           {6, "DIAGNOSTIC\n SCAN", 355, 335}, {7, "SMART\n DETAILS", 440, 335},
                           {5, "Velocache", 732, 375}};
  for (const TabPlace& tab : tabs) {
    auto* button = new TGlowButton(&form);
    button->Name = "btnTab" + std::to_string(tab.tag);
    button->Tag = tab.tag;
    button->Caption = tab.caption;
    button->SetBounds(tab.left, tab.top, 85, 50);
    form.btnTab[tab.tag] = button;
  }
  form.btnTab[1]->Down = true;
}

// The keyboard reaches what the mouse can click: the drive list, the tabs, the action
// buttons and the TRIM switch (their click areas carry the focus); screen readers get each
// with its caption and role.
void ReachByKeyboardAndReader(F& form) {
  form.cboDrives->TabStop = true;
  for (TGlowButton* tab : form.btnTab)
    if (tab) tab->TabStop = true;
  for (TLabel* action : {form.lbFormat, form.lbUpdate, form.lbVelocache, form.lbScan, form.lbTrim,
                         form.lbHealthTile, form.lbTemperatureTile, form.lbSmartHistory})
    action->TabStop = true;
  for (TGlowButton* tab : form.btnTab)
    if (tab) tab->AccessibleRole = ROLE_SYSTEM_PAGETAB;
  form.lbFormat->AccessibleLabel = form.lbFormatW;
  form.lbUpdate->AccessibleLabel = form.lbUpdateW;
  form.lbVelocache->AccessibleLabel = form.lbVelocacheW;
  form.lbScan->AccessibleLabel = form.lbScanW;
  form.lbTrim->AccessibleLabel = form.Label44;  // the tile's caption
  form.lbTrim->AccessibleRole = ROLE_SYSTEM_CHECKBUTTON;
}

// What is not on the face: the hand-over button, the dialogs' icons, the tray icon with its
// menu, the timers' names.
void SetUpTrayAndDialogs(F& form) {
  form.Button1 = new TPushButton(&form, "Restore");
  form.Button1->Name = "Button1";
  form.Button1->SetBounds(656, 344, 75, 25);

  form.tdQuestion.Icon = TTaskDialogIcon::Question;
  form.tdInfo.Icon = TTaskDialogIcon::Information;
  form.tdError.Icon = TTaskDialogIcon::Error;

  form.pmCancel = form.PopupMenu1.Add("pmCancel", "Stay on Corner");
  form.pmAlerts = form.PopupMenu1.Add("pmAlerts", "Drive Alerts");
  form.FWUpdate1 = form.PopupMenu1.Add("FWUpdate1", "Firmware Update");
  form.CloseKestrel1 = form.PopupMenu1.Add("CloseKestrel1", "Close Kestrel");
  form.PopupMenu1.Images = &form.ImageList2;
  form.RzTrayIcon1.Hint = "Kestrel";
  form.RzTrayIcon1.Icons = &form.ImageList2;
  form.RzTrayIcon1.PopupMenu = &form.PopupMenu1;
  form.RzTrayIcon1.Enabled = false;

  form.tmrUsed.Name = "tmrUsed";
  form.tmrARS.Name = "tmrARS";
  form.tmrRescan.Name = "tmrRescan";
  form.tmrLife.Name = "tmrLife";
  form.tmrHistory.Name = "tmrHistory";
}

}  // namespace

void TfrmMainForm::CreateControls() {
  MakeAll(*this, this, kTitleBand);
  for (int i = 0; i < 10; ++i)
    imgS[i] = MakeImage(this, ("imgS" + std::to_string(i)).c_str(), 560 + 24 * i, 10, 21, 27,
                        false);
  MakeAll(*this, this, kCopiedPictures);

  for (int i = 1; i <= SelfTest::kTab; ++i) {
    plTab[i] = new TPanel(this);
    plTab[i]->Name = "plTab" + std::to_string(i);
    plTab[i]->SetBounds(8, 38, 523, 294);
    plTab[i]->Visible = i == 1;
  }
  MakeAll(*this, plTab[1], kStatusPage);
  // The controller list is never shown: its window waits until it would be.
  cboPci = new TComboBox(plTab[1], 16, TWindowMade::WhenShown);
  cboPci->Visible = false;
  cboPci->Name = "cboPci";
  cboPci->SetBounds(16, 250, 150, 22);

  // Pages 2, 3 and 5: a text and one action button.
  ActionPage format = MakeActionPage(plTab[2], {"imgStyle2", "lbFormatInfo", "imgT2", "imgT2h",
                                                "lbFormatW", "lbFormat"});
  imgStyle2 = format.style, lbFormatInfo = format.info, imgT2 = format.button;
  imgT2h = format.lit, lbFormatW = format.caption, lbFormat = format.click;
  ActionPage update = MakeActionPage(plTab[3], {"imgStyle3", "lbUpdateInfo", "imgT3", "imgT3h",
                                                "lbUpdateW", "lbUpdate"});
  imgStyle3 = update.style, lbUpdateInfo = update.info, imgT3 = update.button;
  imgT3h = update.lit, lbUpdateW = update.caption, lbUpdate = update.click;
  MakeInformationPage(*this, plTab[4]);
  ActionPage velocache = MakeActionPage(plTab[5], {"imgStyle5", "lbVelocacheInfo", "imgT5",
                                                   "imgT5h", "lbVelocacheW", "lbVelocache"});
  imgStyle5 = velocache.style, lbVelocacheInfo = velocache.info, imgT5 = velocache.button;
  imgT5h = velocache.lit, lbVelocacheW = velocache.caption, lbVelocache = velocache.click;
  ImgVelocacheIcon = MakeImage(plTab[5], "ImgVelocacheIcon", 60, 110, 64, 64);
  accelerator.controls = {lbVelocache, lbVelocacheW, imgT5};
  MakeScanPage(*this, plTab[6]);
  scan.controls = {lbScan, lbScanW, pgRead, pgWrite, lbRSpeed, lbWSpeed, lbRRet, lbWRet};
  MakeSmartPage(*this, plTab[7]);
  MakeSelfTestPage(*this, plTab[SelfTest::kTab]);
  historyPage.MakeControls(plTab[kHistoryTab], [this] { ShowTab(1); });

  // The drive list lies over the pages.
  cboDrives = new TComboBox(this, 32);
  cboDrives->Name = "cboDrives";
  cboDrives->SetBounds(10, 42, 520, 38);
  cboDrives->DropDownCount = 6;
  secureFormat.controls = {lbFormat, lbFormatW, lbClose, cboDrives};

  MakeTabRow(*this);
  ReachByKeyboardAndReader(*this);
  SetUpTrayAndDialogs(*this);
}

void TfrmMainForm::ConnectHandlers() {
  auto bind = [this](void (TfrmMainForm::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  lbClose->OnClick = bind(&TfrmMainForm::lbCloseClick);
  // Esc leaves the history page for the status page, else puts the window away into the tray.
  OnEscape = [this](TObject* sender) {
    if (currentTab == kHistoryTab)
      ShowTab(1);
    else
      lbMiniClick(sender);
  };
  OnDpiChanged = bind(&TfrmMainForm::FormDpiChanged);
  lbClose->OnMouseEnter = bind(&TfrmMainForm::lbCloseMouseEnter);
  lbClose->OnMouseLeave = bind(&TfrmMainForm::lbCloseMouseLeave);
  lbMini->OnClick = bind(&TfrmMainForm::lbMiniClick);
  lbMini->OnMouseEnter = bind(&TfrmMainForm::lbMiniMouseEnter);
  lbMini->OnMouseLeave = bind(&TfrmMainForm::lbMiniMouseLeave);
  for (int i = 1; i <= 7; ++i) btnTab[i]->OnClick = bind(&TfrmMainForm::btnTab1Click);
  Button1->OnClick = bind(&TfrmMainForm::Button1Click);
  cboDrives->OnChange = bind(&TfrmMainForm::cboDrivesChange);
  for (TLabel* action : {lbFormat, lbUpdate, lbVelocache, lbScan}) {
    action->OnMouseEnter = bind(&TfrmMainForm::ActionMouseEnter);
    action->OnMouseLeave = bind(&TfrmMainForm::ActionMouseLeave);
  }
  lbFormat->OnClick = bind(&TfrmMainForm::lbFormatClick);
  lbUpdate->OnClick = bind(&TfrmMainForm::lbUpdateClick);
  lbVelocache->OnClick = bind(&TfrmMainForm::lbVelocacheClick);
  lbScan->OnClick = bind(&TfrmMainForm::lbScanClick);
  btnSelfTest->OnClick = bind(&TfrmMainForm::btnSelfTestClick);
  btnSelfTestShort->OnClick = [this](TObject*) { selfTest.Start(SelfTestKind::Short); };
  btnSelfTestExtended->OnClick = [this](TObject*) { selfTest.Start(SelfTestKind::Extended); };
  btnSelfTestAbort->OnClick = [this](TObject*) { selfTest.Start(SelfTestKind::Abort); };
  lbTrim->OnClick = bind(&TfrmMainForm::lbTrimClick);
  lbTemperatureTile->OnClick = [this](TObject*) { OpenHistory(HistoryGraph::Temperature); };
  lbHealthTile->OnClick = [this](TObject*) { OpenHistory(HistoryGraph::Life); };
  lbSmartHistory->OnClick = [this](TObject*) { OpenHistory(HistoryGraph::Temperature); };
  lbTrim->OnMouseEnter = bind(&TfrmMainForm::lbTrimMouseEnter);
  lbTrim->OnMouseLeave = bind(&TfrmMainForm::lbTrimMouseLeave);
  StringGrid1->OnClick = bind(&TfrmMainForm::StringGrid1Click);
  StringGrid1->OnDrawCell = [this](TObject* sender, int column, int row, RECT rect,
                                   TGridDrawState state) {
    StringGrid1DrawCell(sender, column, row, rect, state);
  };
  sgSelfTestLog->OnDrawCell = [this](TObject*, int column, int row, RECT rect, TGridDrawState) {
    DrawTableCell(*sgSelfTestLog, column, row, rect);
  };
  pmCancel->OnClick = bind(&TfrmMainForm::pmCancelClick);
  pmAlerts->OnClick = bind(&TfrmMainForm::pmAlertsClick);
  FWUpdate1->OnClick = bind(&TfrmMainForm::FWUpdate1Click);
  CloseKestrel1->OnClick = bind(&TfrmMainForm::CloseKestrel1Click);
  tmrUsed.OnTimer = bind(&TfrmMainForm::tmrUsedTimer);
  tmrARS.OnTimer = bind(&TfrmMainForm::tmrARSTimer);
  tmrRescan.OnTimer = bind(&TfrmMainForm::tmrRescanTimer);
  tmrLife.OnTimer = bind(&TfrmMainForm::tmrLifeTimer);
  tmrHistory.OnTimer = bind(&TfrmMainForm::tmrHistoryTimer);
}
