// The S.M.A.R.T. attribute table of the selected drive, with the maker's own names for two
// groups of models and the written/read counters of one group in GB or TB.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>

#include "app/DriveCommandHold.h"
#include "app/MainForm.h"
#include "app/SmartTable.h"
#include "disklib/device/ResultCodes.h"
#include "disklib/discovery/DriveRoute.h"

using namespace ui;

namespace {

const std::map<std::string, const char*>& GroupANames() {
  static const std::map<std::string, const char*> names = {
      {"05", "Re-Assigned Sector Count"},
      {"09", "Power On Hours"},
      {"AB", "Program Erase Count"},
      {"AC", "Erase Fail Count"},
      {"AD", "Wear Leveling Count"},
      {"AF", "Program Fail count(Worst case component)"},
      {"B0", "Erase Fail Count(Worst case component)"},
      {"B2", "Used Reserved Block Count(Worst case component)"},
      {"B3", "Used Reserved Block Count(SSD total)"},
      {"B4", "Unused Reserved Block Count(SSD total)"},
      {"B5", "Program Fail Count(SSD total)"},
      {"B6", "Erase Fail Count(SSD total)"},
      {"C7", "Ultra CRC Error Count"},
      {"E9", "NAND 1GB written"}};
  return names;
}

const std::map<std::string, const char*>& OtherNames() {
  static const std::map<std::string, const char*> names = {
      {"05", "Re-allocated Sector Count"},
      {"09", "Power-On Hours Count"},
      {"AB", "Program Fail Count"},
      {"AC", "Erase Fail Count"},
      {"B3", "Used Reserved Block Count"},
      {"B5", "Program Fail Count"},
      {"B6", "Erase Fail Count"},
      {"B8", "End-to-End Data Errors corrected"},
      {"C4", "Re-allocated Event Count"},
      {"E9", "NAND Written"},
      {"F1", "Total LBA Written"},
      {"F2", "Total LBA Read"}};
  return names;
}

std::string TwoDecimals(double value, char separator) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  std::string result = text;
  if (const size_t dot = result.find('.'); dot != std::string::npos) result[dot] = separator;
  return result;
}

}  // namespace

SmartGroup SmartGroupOf(const std::string& model) {
  return AnswersForModel(model).smartGroup;
}

std::string SmartDescription(SmartGroup group, const _SMART_ATTRIBUTE_DATA& attribute) {
  const auto& names = group == SmartGroup::A ? GroupANames() : OtherNames();
  const auto it = names.find(attribute.id);
  return it != names.end() ? it->second : attribute.description;
}

std::string ReexpressedCounter(const std::string& rawText, char separator) {
  const char* unit = nullptr;
  size_t at = std::string::npos;
  for (const char* candidate : {"GB", "TB", "MB"}) {
    at = rawText.find(candidate);
    if (at != std::string::npos) {
      unit = candidate;
      break;
    }
  }
  if (!unit) return "";
  std::string number = rawText.substr(0, at);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  for (char& c : number)
    if (c == separator) c = '.';
  const double s = static_cast<double>(static_cast<float>(std::strtod(number.c_str(), nullptr))) * 32;
  const std::string u = unit;
  if (u == "TB") return TwoDecimals(s, separator) + " TB";
  if (s >= 1048576) return "";
  if (u == "GB") return s < 1024 ? TwoDecimals(s, separator) + " GB"
                                 : TwoDecimals(s / 1024, separator) + " TB";
  return s < 1024 ? TwoDecimals(0, separator) + " GB" : TwoDecimals(s / 1024, separator) + " GB";
}

void TfrmMainForm::RefreshSmartTable() {
  _HARD_DRIVE* selected = SelectedDrive();
  if (!selected || busyOperation != kIdle) return;
  const DriveCommandHold hold(*this);
  currentDrive = selected;
  _HARD_DRIVE& drive = *currentDrive;
  if (!IsSupported(drive)) {
    StringGrid1->RowCount = 1;
    return;
  }
  _COMMAND_ROUTE route = RouteForDrive(drive);
  for (int column = 0; column < 5; ++column) StringGrid1->SetCell(column, 0, Text(56 + column));

  // The hardware code and capacity class are not read here: -1 leaves the counters in the
  // units of their first family.
  if (device->GetSmartAttributeData(drive.DevicePath, commandLog, -1, -1, 13, smartAttributes,
                                    route) != Result::Pass) {
    StringGrid1->RowCount = 1;
  } else {
    const SmartGroup group = SmartGroupOf(drive.Identify.model);
    StringGrid1->RowCount = static_cast<int>(smartAttributes.size()) + 1;
    for (size_t i = 0; i < smartAttributes.size(); ++i) {
      const _SMART_ATTRIBUTE_DATA& attribute = smartAttributes[i];
      const int row = static_cast<int>(i) + 1;
      StringGrid1->SetCell(0, row, attribute.id);
      StringGrid1->SetCell(1, row, SmartDescription(group, attribute));
      const bool reexpressed = group == SmartGroup::B && (attribute.id == "F1" || attribute.id == "F2");
      StringGrid1->SetCell(2, row, reexpressed
                                       ? ReexpressedCounter(attribute.rawText, device->decimalSeparator)
                                       : attribute.rawText);
      StringGrid1->SetCell(3, row, attribute.normalizedText);
      StringGrid1->SetCell(4, row, attribute.thresholdText);
    }
    StringGrid1->Invalidate();
  }
  FitSmartColumns();
  StringGrid1->ColSizing = false;
}

void TfrmMainForm::FitSmartColumns() {
  // Headers and values differ by language and drive: the description takes what the four
  // narrow columns leave, so the threshold never runs past the grid's edge.
  StringGrid1->FitColumnsToText(1, 2 * kSmartCellIndent);
}

void TfrmMainForm::StringGrid1DrawCell(TObject*, int column, int row, RECT rect,
                                       TGridDrawState) {
  TCanvas& canvas = StringGrid1->Canvas();
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = 0xC0C0C0;
  canvas.MoveTo(rect.left - 1, rect.top);
  canvas.LineTo(rect.left - 1, rect.bottom);
  const bool header = row == 0;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = header ? 0x111111 : (row % 2 == 1 ? 0xF1F1F1 : 0xFFFFFF);
  canvas.Font.Color = header ? 0xAAAAAA : 0x666666;
  canvas.FillRect(rect);
  canvas.Brush.Style = bsClear;
  canvas.TextOut(rect.left + kSmartCellIndent, rect.top + 3, StringGrid1->Cell(column, row));
}

void TfrmMainForm::StringGrid1Click(TObject*) { StringGrid1->Invalidate(); }
