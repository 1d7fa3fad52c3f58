// The S.M.A.R.T. attribute table of the selected drive, with the maker's own names for two
// groups of models and the written/read counters of one group in GB or TB.
#include <cstdio>
#include <map>
#include <string>

#include "app/DriveStatus.h"
#include "app/MainForm.h"
#include "app/SmartTable.h"
#include "disklib/device/ResultCodes.h"
#include "disklib/discovery/DriveRoute.h"

using namespace ui;

namespace {

const std::map<uint8_t, const char*>& GroupANames() {
  static const std::map<uint8_t, const char*> names = {
      {0x05, "Re-Assigned Sector Count"},
      {0x09, "Power On Hours"},
      {0xAB, "Program Erase Count"},
      {0xAC, "Erase Fail Count"},
      {0xAD, "Wear Leveling Count"},
      {0xAF, "Program Fail count(Worst case component)"},
      {0xB0, "Erase Fail Count(Worst case component)"},
      {0xB2, "Used Reserved Block Count(Worst case component)"},
      {0xB3, "Used Reserved Block Count(SSD total)"},
      {0xB4, "Unused Reserved Block Count(SSD total)"},
      {0xB5, "Program Fail Count(SSD total)"},
      {0xB6, "Erase Fail Count(SSD total)"},
      {0xC7, "Ultra CRC Error Count"},
      {0xE9, "NAND 1GB written"}};
  return names;
}

const std::map<uint8_t, const char*>& OtherNames() {
  static const std::map<uint8_t, const char*> names = {
      {0x05, "Re-allocated Sector Count"},
      {0x09, "Power-On Hours Count"},
      {0xAB, "Program Fail Count"},
      {0xAC, "Erase Fail Count"},
      {0xB3, "Used Reserved Block Count"},
      {0xB5, "Program Fail Count"},
      {0xB6, "Erase Fail Count"},
      {0xB8, "End-to-End Data Errors corrected"},
      {0xC4, "Re-allocated Event Count"},
      {0xE9, "NAND Written"},
      {0xF1, "Total LBA Written"},
      {0xF2, "Total LBA Read"}};
  return names;
}

std::string TwoDecimals(double value, char separator) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  std::string result = text;
  if (const size_t dot = result.find('.'); dot != std::string::npos) result[dot] = separator;
  return result;
}

// `megabytes` / `divisor` to hundredths, ties to even as "%.2f" rounds the size texts.
double Hundredths(uint64_t megabytes, uint64_t divisor) {
  const uint64_t scaled = megabytes * 100;
  uint64_t hundredths = scaled / divisor;
  const uint64_t twiceRest = scaled % divisor * 2;
  if (twiceRest > divisor || (twiceRest == divisor && hundredths % 2 == 1)) ++hundredths;
  return static_cast<double>(hundredths) / 100;
}

}  // namespace

SmartGroup SmartGroupOf(const std::string& model) {
  return AnswersForModel(model).smartGroup;
}

std::string SmartDescription(SmartGroup group, const _SMART_ATTRIBUTE_DATA& attribute) {
  const auto& names = group == SmartGroup::A ? GroupANames() : OtherNames();
  const auto it = names.find(attribute.idNumber);
  return it != names.end() ? it->second : attribute.description;
}

std::string ReexpressedCounter(const _SMART_ATTRIBUTE_DATA& attribute, char separator) {
  if (RawValueOf(&attribute) < 0) return "";  // shown as FFFFFFFFFFFF: no size at all
  const uint64_t megabytes = static_cast<uint64_t>(attribute.raw);
  // Scaled from the size as its text gives it (whole MB, else GB or TB to hundredths) in
  // single precision: that rounding is part of the figure the page shows.
  if (megabytes < 1024) {
    const double s = static_cast<double>(megabytes) * 32;
    return TwoDecimals(s < 1024 ? 0 : s / 1024, separator) + " GB";
  }
  if (megabytes < 1048576) {
    const double s = static_cast<float>(Hundredths(megabytes, 1024)) * 32.0;
    return s < 1024 ? TwoDecimals(s, separator) + " GB" : TwoDecimals(s / 1024, separator) + " TB";
  }
  return TwoDecimals(static_cast<float>(Hundredths(megabytes, 1048576)) * 32.0, separator) + " TB";
}

void TfrmMainForm::RefreshSmartTable() {
  const _HARD_DRIVE* selected = SelectedDrive();
  if (!selected || busyOperation != kIdle) return;
  const _HARD_DRIVE drive = *selected;
  // The rows of another drive never stand while this one's are read; this drive's own stay
  // until the new ones come.
  const bool rowsOfAnother = !IsTargetDriveAt(drive, gridTarget);
  if (drive.BusName == "NVMe" && IsSupported(drive)) {  // a health log instead of attributes
    RefreshNvmeSmartTable(drive, rowsOfAnother);
    return;
  }
  if (rowsOfAnother || !IsSupported(drive)) {
    ShowAttributeHeaders();
    StringGrid1->RowCount = 1;
    FitSmartColumns();
    gridTarget = DriveTarget();
  }
  if (!IsSupported(drive)) return;
  const DriveTarget target = TargetOf(drive);
  lanes->Post(drive.DevicePath, [this, drive, target](DriveContext& context) {
    _HARD_DRIVE record = drive;
    _COMMAND_ROUTE route = RouteForDrive(record);
    auto attributes = std::make_shared<std::vector<_SMART_ATTRIBUTE_DATA>>();
    // The hardware code and capacity class are not read here: -1 leaves the counters in the
    // units of their first family.
    const bool read = context.device.GetSmartAttributeData(record.DevicePath, context.log, -1, -1, 13,
                                                           *attributes, route) ==
                      Result::Pass;
    return DriveLanes::Done([this, target, attributes, read] {
      if (!IsShownDrive(target) || busyOperation != kIdle) return;
      gridTarget = target;
      ShowSmartAttributes(target.model, read ? *attributes : std::vector<_SMART_ATTRIBUTE_DATA>());
    });
  });
}

void TfrmMainForm::ShowSmartAttributes(const std::string& model,
                                       const std::vector<_SMART_ATTRIBUTE_DATA>& attributes) {
  smartAttributes = attributes;
  ShowAttributeHeaders();
  const SmartGroup group = SmartGroupOf(model);
  StringGrid1->RowCount = static_cast<int>(smartAttributes.size()) + 1;
  for (size_t i = 0; i < smartAttributes.size(); ++i) {
    const _SMART_ATTRIBUTE_DATA& attribute = smartAttributes[i];
    const int row = static_cast<int>(i) + 1;
    StringGrid1->SetCell(0, row, attribute.id);
    StringGrid1->SetCell(1, row, SmartDescription(group, attribute));
    const bool reexpressed =
        group == SmartGroup::B && (attribute.idNumber == 0xF1 || attribute.idNumber == 0xF2);
    StringGrid1->SetCell(2, row, reexpressed ? ReexpressedCounter(attribute, decimalSeparator)
                                             : attribute.rawText);
    StringGrid1->SetCell(3, row, attribute.normalizedText);
    StringGrid1->SetCell(4, row, attribute.thresholdText);
  }
  StringGrid1->Invalidate();
  FitSmartColumns();
  StringGrid1->ColSizing = false;
}

void TfrmMainForm::ShowAttributeHeaders() {
  StringGrid1->ColCount = 5;  // the NVMe page shows three
  for (int column = 0; column < 5; ++column) StringGrid1->SetCell(column, 0, Text(56 + column));
}

void TfrmMainForm::FitSmartColumns() {
  // Headers and values differ by language and drive: the description takes what the four
  // narrow columns leave, so the threshold never runs past the grid's edge.
  StringGrid1->FitColumnsToText(1, 2 * kSmartCellIndent);
}

void DrawTableCell(TStringGrid& grid, int column, int row, RECT rect) {
  TCanvas& canvas = grid.Canvas();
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
  canvas.TextOut(rect.left + kSmartCellIndent, rect.top + 3, grid.Cell(column, row));
}

void TfrmMainForm::StringGrid1DrawCell(TObject*, int column, int row, RECT rect,
                                       TGridDrawState) {
  DrawTableCell(*StringGrid1, column, row, rect);
}

void TfrmMainForm::StringGrid1Click(TObject*) { StringGrid1->Invalidate(); }
