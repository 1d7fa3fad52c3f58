// The names and texts of the S.M.A.R.T. table that do not need the window.
#pragma once

#include <windows.h>

#include <string>

#include "disklib/device/SmartAttribute.h"
#include "disklib/discovery/ModelFamilies.h"
#include "ui/StringGrid.h"

// Group A and group B models have names of their own; B also re-expresses F1 and F2.
SmartGroup SmartGroupOf(const std::string& model);
// The description of an attribute: the group's name for its id, else the record's name.
std::string SmartDescription(SmartGroup group, const _SMART_ATTRIBUTE_DATA& attribute);
// A written or read counter (its size in MB) in units of 32: in GB or TB with two decimals,
// empty when the drive gave no value.
std::string ReexpressedCounter(const _SMART_ATTRIBUTE_DATA& attribute, char separator);
// A cell's text starts this far right of the cell's left edge.
constexpr int kSmartCellIndent = 6;
// One cell of the window's tables (the attributes, the self-test log): a dark header row over
// rows in two light shades, with a rule left of each cell and no selection drawn.
void DrawTableCell(ui::TStringGrid& grid, int column, int row, RECT rect);
