// The user's language block of the string table, and the texts of the controls. Texts are
// UTF-16 in the resources and UTF-8 inside the program.
#include <windows.h>

#include "app/MainForm.h"
#include "app/MakerSite.h"
#include "disklib/discovery/Texts.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"
#include "ui/Theme.h"

using namespace ui;

namespace {

std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &result[0], size, nullptr, nullptr);
  return result;
}

// Gives every control drawn in the window's font the face of the language's script.
void UseFace(TContainer& container, const std::string& face) {
  for (TControl* control : container.Controls()) {
    if (control->Font.Name == theme::FontName) control->Font.Name = face;
    if (TContainer* inner = control->AsContainer()) UseFace(*inner, face);
  }
}

// Centres `a` horizontally on `b` (halves toward zero).
void CentreOn(TControl* a, const TControl* b) { a->Left = b->Left + (b->Width - a->Width) / 2; }

}  // namespace

void TfrmMainForm::SelectLanguage(uint16_t languageId) {
  // Blocks by the language's primary id (its low 8 bits); Chinese by the whole id.
  struct Block {
    int primary;
    uint16_t base;
  };
  static const Block kBlocks[] = {{5, 46000},  {6, 34000},  {7, 38000},  {10, 44000},
                                  {12, 37000}, {16, 39000}, {17, 33000}, {18, 49000},
                                  {19, 35000}, {21, 41000}, {22, 42000}, {25, 43000}};
  const int primary = languageId & 0xFF;
  languageBase = 30000;
  if (primary == 4) {
    if (languageId == 4 || languageId == 2052 || languageId == 30724) languageBase = 32000;
    if (languageId == 1028 || languageId == 3076 || languageId == 31748) languageBase = 31000;
    return;
  }
  for (const Block& block : kBlocks)
    if (block.primary == primary) languageBase = block.base;
}

std::string TfrmMainForm::Text(int n) const {
  const wchar_t* text = nullptr;
  // With a zero length LoadStringW hands out the resource's own read-only text.
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(languageBase + n),
                                 reinterpret_cast<LPWSTR>(&text), 0);
  std::string result = Utf8(text, length);
  if (n == 12 && !result.empty()) result += std::string(kMakerSite) + kMakerProductPage;
  if (n == 32 && !result.empty()) result += std::string(kMakerSite) + kMakerHomePage;
  return result;
}

void TfrmMainForm::ApplyLanguageTexts() {
  const std::string face = theme::FontNameFor(languageBase);
  if (face != theme::FontName) {
    UseFace(*this, face);
    StringGrid1->Font.Name = face;  // the table's own face has no CJK letters either
  }
  lbFormatW->Caption = Text(14);
  lbUpdateW->Caption = Text(19);
  lbVelocacheW->Caption = Text(64);
  lbScanW->Caption = Text(49);
  lbRScanW->Caption = Text(52);
  lbWScanW->Caption = Text(53);

  const _HARD_DRIVE* currentDrive = SelectedDrive();
  isPcie = currentDrive && currentDrive->PciBusNumber > 0;
  const bool pcieLink = isPcie || (currentDrive && currentDrive->BusName == "NVMe");
  lbFormatInfo->Caption = Text(isPcie ? 73 : 13);
  Application->ProcessMessages();

  lbUpdateInfo->Caption = Text(18);
  for (int i = 1; i <= 7; ++i) lbInfo[i]->Caption = Text(19 + i);
  lbVelocacheInfo->Caption = Text(30);
  lbDiagnosticInfo->Caption = Text(72);
  lbSmartInfo->Caption = Text(55);
  btnSelfTest->Caption = Text(300);
  selfTest.ShowTexts();

  for (int i = 1; i <= 5; ++i) btnTab[i]->Hint = Text(i);
  btnTab[6]->Hint = Text(49);
  btnTab[7]->Hint = Text(55);
  Label3->Hint = Text(6);
  Label4->Hint = Text(7);
  if (pcieLink) {  // the drive's link is PCIe: the speed caption's hint says so, as on selection
    std::string hint = Label4->Hint;
    text::ReplaceAll(hint, "SATA", "PCIe");
    Label4->Hint = hint;
  }
  Label5->Hint = Text(8);
  Label7->Hint = Text(9);
  Label2->Hint = Text(10);
  ShowTemperature(driveTemperature);  // the hint carries the drive temperature
  Label44->Hint = Text(27);
  lbTemperatureTile->AccessibleName = lbTemperatureTile->Hint = Text(142);
  lbHealthTile->AccessibleName = lbHealthTile->Hint = Text(143);
  lbSmartHistory->Caption = Text(144);
  historyPage.ApplyTexts();

  pmCancel->Caption = Text(46);
  FWUpdate1->Caption = Text(47);
  pmAlerts->Caption = Text(217);
  CloseKestrel1->Caption = Text(48);

  ShowAttributeHeaders();
  FitSmartColumns();
  ArrangeLocalisedControls();
}

void TfrmMainForm::ArrangeLocalisedControls() {
  CentreOn(lbFormatW, imgT2h);
  CentreOn(lbUpdateW, imgT3h);
  CentreOn(lbVelocacheW, imgT5h);

  switch (languageBase) {
    case 39000: case 41000: case 42000: case 43000: case 44000:
      lbScanW->AutoSize = false;
      lbScanW->WordWrap = true;
      lbScanW->Alignment = taCenter;
      lbScanW->SetBounds(327, 159, 110, 34);
      break;
    default:
      lbScanW->WordWrap = false;
      lbScanW->AutoSize = true;
      lbScanW->Top = 165;
      CentreOn(lbScanW, imgT6h);
      break;
  }

  CentreOn(lbRScanW, pgRead);
  CentreOn(lbWScanW, pgWrite);
  lbSmartHistory->Left = StringGrid1->Left + StringGrid1->Width - lbSmartHistory->Width - 6;

  for (int i = 2; i <= 7; ++i) lbInfo[i]->Top = lbInfo[i - 1]->Top + lbInfo[i - 1]->Height + 10;
  lbBackground->Height = lbInfo[6]->Top + lbInfo[6]->Height + 10;

  lbSmartInfo->AutoSize = false;
  TBitmap measure(1, 1, Dpi());  // measured at the window's DPI, where it is drawn
  measure.Canvas().Font.Assign(lbSmartInfo->Font);
  lbSmartInfo->Width = measure.Canvas().TextWidth(Text(55));
  CentreOn(lbSmartInfo, Image12);
}
