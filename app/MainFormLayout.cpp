// The window's controls, their places and their handlers. The window is designed larger
// than it is shown (the accelerator tab button and the hand-over button lie outside the
// visible 540 x 390); pages are 523 x 294 and sit between the title band and the tab row.
#include <oleacc.h>

#include "app/MainForm.h"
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

TImage* MakeImage(TContainer* parent, const char* name, int x, int y, int width, int height,
                  bool visible = true) {
  auto* image = new TImage(parent);
  image->Name = name;
  image->SetBounds(x, y, width, height);
  image->Visible = visible;
  return image;
}

// Centred caption of an action button.
TLabel* MakeActionCaption(TContainer* parent, const char* name, const TImage* button) {
  TLabel* label = MakeLabel(parent, name, button->Left, button->Top + 12, button->Width, 17,
                            theme::Text, 14, true);
  label->AutoSize = true;
  return label;
}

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

}  // namespace

void TfrmMainForm::CreateControls() {
  // Title band.
  lbTitle = MakeLabel(this, "lbTitle", 40, 8, 80, 20, theme::Text, 18, true);
  lbTitle->AutoSize = true;
  lbTitle->Caption = "Kestrel";
  lbVersion = MakeLabel(this, "lbVersion", 122, 14, 80, 14, theme::TextDim, 11);
  lbVersion->AutoSize = true;
  imgMini = MakeImage(this, "imgMini", 492, 10, 16, 17, false);
  imgClose = MakeImage(this, "imgClose", 514, 10, 16, 17, false);
  lbMini = MakeClickArea(this, "lbMini", 492, 10, 16, 17);
  lbClose = MakeClickArea(this, "lbClose", 514, 10, 16, 17);

  // Pictures that are only ever copied from.
  for (int i = 0; i < 10; ++i)
    imgS[i] = MakeImage(this, ("imgS" + std::to_string(i)).c_str(), 560 + 24 * i, 10, 21, 27,
                        false);
  Image5 = MakeImage(this, "Image5", 560, 50, 27, 20, false);
  Image6 = MakeImage(this, "Image6", 560, 80, 156, 38, false);
  Image7 = MakeImage(this, "Image7", 600, 50, 20, 10, false);
  Image11 = MakeImage(this, "Image11", 630, 50, 27, 20, false);

  for (int i = 1; i <= 7; ++i) {
    plTab[i] = new TPanel(this);
    plTab[i]->Name = "plTab" + std::to_string(i);
    plTab[i]->SetBounds(8, 38, 523, 294);
    plTab[i]->Visible = i == 1;
  }

  // Page 1: drive status.
  TPanel* page = plTab[1];
  imgUsed100 = MakeImage(page, "imgUsed100", 26, 150, 130, 130);
  imgStyle1 = MakeImage(page, "imgStyle1", 0, 0, 523, 294);
  Label3 = MakeLabel(page, "Label3", 16, 54, 120, 14, theme::TextDim, 11, true);
  Label3->Caption = "CAPACITY";
  lbCap = MakeLabel(page, "lbCap", 16, 68, 180, 40, theme::Accent, 32, true);
  lbCap->Alignment = taRightJustify;
  Label7 = MakeLabel(page, "Label7", 272, 56, 80, 24);
  Label5 = MakeLabel(page, "Label5", 272, 84, 80, 24);
  lbFreeCap = MakeLabel(page, "lbFreeCap", 357, 58, 120, 20, theme::Text, 16, true);
  lbFreeCap->Alignment = taRightJustify;
  lbUsedCap = MakeLabel(page, "lbUsedCap", 357, 86, 120, 20, theme::Text, 16, true);
  lbUsedCap->Alignment = taRightJustify;
  imgUsed = MakeImage(page, "imgUsed", 26, 150, 130, 130);
  Label2 = MakeLabel(page, "Label2", 192, 130, 140, 14, theme::TextDim, 11, true);
  Label2->Caption = "HEALTH";
  // The grey gauge and thermometer lie beneath the coloured ones and show where those are
  // hidden (a foreign drive, no health source, no temperature).
  // The gauge and the thermometer stand left of their tiles' middle: their figures follow
  // them on the right.
  imgHealth2 = MakeImage(page, "imgHealth2", 204, 148, 77, 48);
  imgHealth1 = MakeImage(page, "imgHealth1", 204, 148, 77, 48);
  imgARS = MakeImage(page, "imgARS", 206, 154, 72, 76);
  lbLife = MakeLabel(page, "lbLife", 284, 170, 58, 20, theme::Text, 16, true);
  Label11 = MakeLabel(page, "Label11", 362, 130, 140, 14, theme::TextDim, 11, true);
  Label11->Caption = "TEMPERATURE";
  Image10 = MakeImage(page, "Image10", 394, 154, 40, 40);
  imgTemp2 = MakeImage(page, "imgTemp2", 394, 154, 40, 40, false);
  imgTemp1 = MakeImage(page, "imgTemp1", 394, 154, 40, 40);
  lbTemperature =
      MakeLabel(page, "lbTemperature", 438, 164, 68, 20, theme::Text, kFigureHeight, true);
  Label4 = MakeLabel(page, "Label4", 192, 216, 140, 14, theme::TextDim, 11, true);
  Label4->Caption = "SATA SPEED";
  imgSata1 = MakeImage(page, "imgSata1", 214, 244, 21, 27);
  imgDot = MakeImage(page, "imgDot", 238, 266, 4, 5);
  imgSata2 = MakeImage(page, "imgSata2", 245, 244, 21, 27);
  lbSataUnit = MakeLabel(page, "lbSataUnit", 272, 254, 40, 16, theme::TextDim, 13, true);
  lbSataUnit->Caption = "Gb/s";
  imgDash = MakeImage(page, "imgDash", 214, 255, 52, 5, false);
  lblLinkSpeed = MakeLabel(page, "lblLinkSpeed", 192, 246, 150, 24, 0x808080, 18, true);
  lblLinkSpeed->Alignment = taCenter;
  lblLinkSpeed->Caption = "---";
  lblLinkSpeed->Visible = false;
  Label44 = MakeLabel(page, "Label44", 362, 216, 140, 14, theme::TextDim, 11, true);
  Label44->Caption = "TRIM";
  imgTrimOn = MakeImage(page, "imgTrimOn", 396, 242, 77, 31, false);
  imgTrimOff = MakeImage(page, "imgTrimOff", 396, 242, 77, 31);
  imgTrimOnL = MakeImage(page, "imgTrimOnL", 396, 242, 77, 31, false);
  imgTrimOffL = MakeImage(page, "imgTrimOffL", 396, 242, 77, 31, false);
  lbTrim = MakeLabel(page, "lbTrim", 394, 241, 81, 33);
  // The controller list is never shown: its window waits until it would be.
  cboPci = new TComboBox(page, 16, TWindowMade::WhenShown);
  cboPci->Visible = false;
  cboPci->Name = "cboPci";
  cboPci->SetBounds(16, 250, 150, 22);

  // Pages 2 and 3: a text and one action button.
  ActionPage format = MakeActionPage(plTab[2], {"imgStyle2", "lbFormatInfo", "imgT2", "imgT2h",
                                                "lbFormatW", "lbFormat"});
  imgStyle2 = format.style, lbFormatInfo = format.info, imgT2 = format.button;
  imgT2h = format.lit, lbFormatW = format.caption, lbFormat = format.click;
  ActionPage update = MakeActionPage(plTab[3], {"imgStyle3", "lbUpdateInfo", "imgT3", "imgT3h",
                                                "lbUpdateW", "lbUpdate"});
  imgStyle3 = update.style, lbUpdateInfo = update.info, imgT3 = update.button;
  imgT3h = update.lit, lbUpdateW = update.caption, lbUpdate = update.click;

  // Page 4: information texts in a scroll box; the drive list is hidden on this page.
  page = plTab[4];
  AdvScrollBox1 = new TScrollBox(page);
  AdvScrollBox1->Name = "AdvScrollBox1";
  AdvScrollBox1->SetBounds(0, 0, 523, 294);
  AdvScrollBox1->Color = theme::Surface;
  lbBackground = MakeLabel(AdvScrollBox1, "lbBackground", 0, 0, 515, 294);
  lbBackground->Transparent = false;
  lbBackground->Color = theme::Surface;
  for (int i = 1; i <= 7; ++i) {
    lbInfo[i] = MakeLabel(AdvScrollBox1, ("lbInfo" + std::to_string(i)).c_str(), 16, 14, 483,
                          20, theme::Text, 13);
    lbInfo[i]->WordWrap = true;
    lbInfo[i]->AutoSize = true;
  }

  // Page 5: accelerator.
  ActionPage accelerator = MakeActionPage(plTab[5], {"imgStyle5", "lbVelocacheInfo", "imgT5",
                                                     "imgT5h", "lbVelocacheW", "lbVelocache"});
  imgStyle5 = accelerator.style, lbVelocacheInfo = accelerator.info, imgT5 = accelerator.button;
  imgT5h = accelerator.lit, lbVelocacheW = accelerator.caption, lbVelocache = accelerator.click;
  ImgVelocacheIcon = MakeImage(plTab[5], "ImgVelocacheIcon", 60, 110, 64, 64);

  // Page 6: diagnostic scan.
  page = plTab[6];
  imgStyle6 = MakeImage(page, "imgStyle6", 0, 0, 523, 294);
  pgRead = new TCircularProgress(page);
  pgRead->Name = "pgRead";
  pgRead->SetBounds(34, 62, 120, 120);
  pgWrite = new TCircularProgress(page);
  pgWrite->Name = "pgWrite";
  pgWrite->SetBounds(184, 62, 120, 120);
  for (TCircularProgress* ring : {pgRead, pgWrite}) {
    ring->Enabled = false;
    ring->ActiveSegmentColor = 0xFFFF00;
    ring->InactiveSegmentColor = 0x363636;
    ring->ProgressColor = 0x00FF00;
    ring->TransitionColor = 0x800000;
  }
  // The speeds measure themselves: the scan fits each inside its ring.
  lbRSpeed = MakeLabel(page, "lbRSpeed", 34, 108, 120, 26, theme::Text, 20, true);
  lbRSpeed->AutoSize = true;
  lbWSpeed = MakeLabel(page, "lbWSpeed", 184, 108, 120, 26, theme::Text, 20, true);
  lbWSpeed->AutoSize = true;
  lbRRet = MakeLabel(page, "lbRRet", 34, 132, 120, 16, theme::TextDim, 11);
  lbRRet->Alignment = taCenter;
  lbWRet = MakeLabel(page, "lbWRet", 184, 132, 120, 16, theme::TextDim, 11);
  lbWRet->Alignment = taCenter;
  lbRScanW = MakeLabel(page, "lbRScanW", 34, 192, 120, 17, theme::Text, 14, true);
  lbRScanW->AutoSize = true;
  lbWScanW = MakeLabel(page, "lbWScanW", 184, 192, 120, 17, theme::Text, 14, true);
  lbWScanW->AutoSize = true;
  lbDiagnosticInfo = MakeLabel(page, "lbDiagnosticInfo", 322, 62, 190, 80, theme::Text, 13);
  lbDiagnosticInfo->WordWrap = true;
  imgT6 = MakeImage(page, "imgT6", 322, 150, 120, 50);
  imgT6h = MakeImage(page, "imgT6h", 322, 150, 120, 50, false);
  lbScanW = MakeLabel(page, "lbScanW", 322, 165, 120, 17, theme::Text, 14, true);
  lbScanW->AutoSize = true;
  lbScan = MakeClickArea(page, "lbScan", 322, 150, 120, 50);

  // Page 7: S.M.A.R.T. details.
  page = plTab[7];
  Image12 = MakeImage(page, "Image12", 0, 44, 523, 24);
  lbSmartInfo = MakeLabel(page, "lbSmartInfo", 0, 48, 200, 17, theme::Text, 13, true);
  lbSmartInfo->Alignment = taCenter;
  StringGrid1 = new TStringGrid(page);
  StringGrid1->Name = "StringGrid1";
  StringGrid1->SetBounds(2, 68, 518, 226);
  StringGrid1->Color = clBlack;
  StringGrid1->Font.Name = "Segoe UI";
  StringGrid1->Font.Height = 11;
  StringGrid1->ColCount = 5;
  StringGrid1->RowCount = 2;
  StringGrid1->FixedRows = 1;
  const int widths[5] = {42, 232, 99, 99, 100};
  for (int c = 0; c < 5; ++c) StringGrid1->SetColWidth(c, widths[c]);

  // The drive list lies over the pages.
  cboDrives = new TComboBox(this, 32);
  cboDrives->Name = "cboDrives";
  cboDrives->SetBounds(10, 42, 520, 38);
  cboDrives->DropDownCount = 6;

  // Tab row; btnTab5 lies outside the visible window.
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
    auto* button = new TGlowButton(this);
    button->Name = "btnTab" + std::to_string(tab.tag);
    button->Tag = tab.tag;
    button->Caption = tab.caption;
    button->SetBounds(tab.left, tab.top, 85, 50);
    btnTab[tab.tag] = button;
  }
  btnTab[1]->Down = true;
  // The keyboard reaches what the mouse can click: the drive list, the tabs, the action
  // buttons and the TRIM switch (their click areas carry the focus).
  cboDrives->TabStop = true;
  for (TGlowButton* tab : btnTab)
    if (tab) tab->TabStop = true;
  for (TLabel* action : {lbFormat, lbUpdate, lbVelocache, lbScan, lbTrim}) action->TabStop = true;
  for (TGlowButton* tab : btnTab)
    if (tab) tab->AccessibleRole = ROLE_SYSTEM_PAGETAB;
  lbFormat->AccessibleLabel = lbFormatW;
  lbUpdate->AccessibleLabel = lbUpdateW;
  lbVelocache->AccessibleLabel = lbVelocacheW;
  lbScan->AccessibleLabel = lbScanW;
  lbTrim->AccessibleLabel = Label44;  // the tile's caption
  lbTrim->AccessibleRole = ROLE_SYSTEM_CHECKBUTTON;

  Button1 = new TPushButton(this, "Restore");
  Button1->Name = "Button1";
  Button1->SetBounds(656, 344, 75, 25);

  tdQuestion.Icon = TTaskDialogIcon::Question;
  tdInfo.Icon = TTaskDialogIcon::Information;
  tdError.Icon = TTaskDialogIcon::Error;

  pmCancel = PopupMenu1.Add("pmCancel", "Stay on Corner");
  FWUpdate1 = PopupMenu1.Add("FWUpdate1", "Firmware Update");
  CloseKestrel1 = PopupMenu1.Add("CloseKestrel1", "Close Kestrel");
  PopupMenu1.Images = &ImageList2;
  RzTrayIcon1.Hint = "Kestrel";
  RzTrayIcon1.Icons = &ImageList2;
  RzTrayIcon1.PopupMenu = &PopupMenu1;
  RzTrayIcon1.Enabled = false;

  tmrUsed.Name = "tmrUsed";
  tmrARS.Name = "tmrARS";
  tmrRescan.Name = "tmrRescan";
  tmrSpeed.Name = "tmrSpeed";
  tmrLife.Name = "tmrLife";
}

void TfrmMainForm::ConnectHandlers() {
  auto bind = [this](void (TfrmMainForm::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  lbClose->OnClick = bind(&TfrmMainForm::lbCloseClick);
  OnEscape = bind(&TfrmMainForm::lbMiniClick);  // Esc puts the window away into the tray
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
  lbTrim->OnClick = bind(&TfrmMainForm::lbTrimClick);
  lbTrim->OnMouseEnter = bind(&TfrmMainForm::lbTrimMouseEnter);
  lbTrim->OnMouseLeave = bind(&TfrmMainForm::lbTrimMouseLeave);
  StringGrid1->OnClick = bind(&TfrmMainForm::StringGrid1Click);
  StringGrid1->OnDrawCell = [this](TObject* sender, int column, int row, RECT rect,
                                   TGridDrawState state) {
    StringGrid1DrawCell(sender, column, row, rect, state);
  };
  pmCancel->OnClick = bind(&TfrmMainForm::pmCancelClick);
  FWUpdate1->OnClick = bind(&TfrmMainForm::FWUpdate1Click);
  CloseKestrel1->OnClick = bind(&TfrmMainForm::CloseKestrel1Click);
  tmrUsed.OnTimer = bind(&TfrmMainForm::tmrUsedTimer);
  tmrARS.OnTimer = bind(&TfrmMainForm::tmrARSTimer);
  tmrRescan.OnTimer = bind(&TfrmMainForm::tmrRescanTimer);
  tmrSpeed.OnTimer = bind(&TfrmMainForm::tmrSpeedTimer);
  tmrLife.OnTimer = bind(&TfrmMainForm::tmrLifeTimer);
}
