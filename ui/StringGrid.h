// The string grid: a child window with fixed header rows, column widths, a row count, cells
// painted by the OnDrawCell event (or plainly without it), click, column sizing by dragging
// the header's column borders (can be switched off) and vertical scrolling.
#pragma once

#include <string>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/WinControl.h"

namespace ui {

struct TGridDrawState {
  bool Fixed = false;
  bool Selected = false;
};

class TStringGrid : public TWinControl {
 public:
  explicit TStringGrid(TContainer* parent);

  Property<int> ColCount{this, 5};
  Property<int> RowCount{this, 5};
  Property<int> FixedRows{this, 1};
  Property<int> DefaultRowHeight{this, 24};
  Property<bool> GridLines{this, true};
  Property<TColor> GridLineColor{this, clSilver};
  bool ColSizing = true;  // the user may drag column borders in the header

  int ColWidth(int column) const;
  void SetColWidth(int column, int width);
  // Every column as wide as its widest text of the shown rows plus `padding`; the column
  // `stretch` then takes what is left of the client width, so no column runs past the edge
  // (the stretched one is cut only when the others leave it too little).
  void FitColumnsToText(int stretch, int padding);
  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, const std::string& text);

  int Row = 1, Col = 0;      // the selected cell
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);   // first scrolled row shown under the fixed rows
  int VisibleRows() const;   // scrolled rows that fit
  RECT CellRect(int column, int row) const;  // in the grid's client coordinates; empty if hidden

  // The canvas the cells are painted on. While OnDrawCell runs it keeps what the handler set
  // (a font colour, say); between paints it measures text in the grid's font.
  TCanvas& Canvas();
  std::function<void(TObject* sender, int column, int row, RECT rect, TGridDrawState state)>
      OnDrawCell;

  void Changed() override;

 protected:
  void WndProc(TMessage& message) override;

 private:
  void PaintGrid(HDC target);
  void DrawCellPlain(int column, int row, RECT rect, TGridDrawState state);
  void UpdateScrollBar();
  void Scroll(int request);
  int ColumnBorderAt(int x, int y) const;  // column whose right border is under x, or -1
  bool CellAt(int x, int y, int& column, int& row) const;
  RECT LogicalClient() const;  // the client area in logical coordinates
  int ClientHeight() const;

  TBitmap buffer_;
  std::vector<int> widths_;
  std::vector<std::vector<std::string>> cells_;
  int topRow_ = 1;
  int sizingColumn_ = -1, sizingStartX_ = 0, sizingStartWidth_ = 0;
  bool painting_ = false;
};

}  // namespace ui
