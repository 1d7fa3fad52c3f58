// The string grid paints its cells through OnDrawCell, scrolls below its fixed row, reports
// clicks, and lets the user drag column borders until sizing is switched off.
#include "tests/wine/UiTest.h"
#include "ui/StringGrid.h"

namespace {

using namespace ui;
using uitest::FormTest;

constexpr int kRowHeight = 20;

class GridTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    grid = new TStringGrid(form.get());
    grid->SetBounds(10, 10, 360, 5 * kRowHeight + 4);
    grid->DefaultRowHeight = kRowHeight;
    grid->ColCount = 3;
    grid->RowCount = 30;
    for (int c = 0; c < 3; ++c) grid->SetColWidth(c, 80);
    for (int r = 0; r < 30; ++r) grid->SetCell(0, r, "row " + std::to_string(r));
    // Every cell fills itself with a colour that names its row and column.
    grid->OnDrawCell = [this](TObject*, int column, int row, RECT rect, TGridDrawState state) {
      drawn.emplace_back(column, row);
      grid->Canvas().Brush.Color = Colour(column, row);
      grid->Canvas().FillRect(rect);
      grid->Canvas().Font.Color = 0x0000FF;  // handlers set a colour, then write
      if (grid->Canvas().Font.Color != 0x0000FF) ++fontLost;
      if (state.Fixed) ++fixedDrawn;
    };
    grid->OnClick = [this](TObject*) { ++clicks; };
    ShowForm();
  }

  static TColor Colour(int column, int row) { return 0x100000 * (column + 1) + row * 4; }

  void Repaint() {
    drawn.clear();
    fixedDrawn = 0;
    InvalidateRect(grid->Handle(), nullptr, FALSE);
    UpdateWindow(grid->Handle());
  }

  TColor ScreenPixel(int column, int row) {
    RECT cell = grid->CellRect(column, row);
    HDC dc = GetDC(grid->Handle());
    TColor colour = GetPixel(dc, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ReleaseDC(grid->Handle(), dc);
    return colour;
  }

  bool Drew(int column, int row) const {
    return std::find(drawn.begin(), drawn.end(), std::make_pair(column, row)) != drawn.end();
  }

  TStringGrid* grid;
  std::vector<std::pair<int, int>> drawn;
  int fixedDrawn = 0;
  int clicks = 0;
  int fontLost = 0;
};

TEST_F(GridTest, CellsArePaintedThroughTheDrawEvent) {
  Repaint();
  EXPECT_EQ(fixedDrawn, 3);
  EXPECT_TRUE(Drew(2, 1));
  EXPECT_TRUE(Drew(1, grid->VisibleRows()));
  EXPECT_FALSE(Drew(0, 20)) << "rows below the window are not painted";
  EXPECT_EQ(fontLost, 0) << "the canvas keeps the handler's font while cells are drawn";
  for (auto cell : {std::make_pair(0, 0), std::make_pair(2, 0), std::make_pair(1, 3)}) {
    SCOPED_TRACE("cell " + std::to_string(cell.first) + "," + std::to_string(cell.second));
    EXPECT_EQ(ScreenPixel(cell.first, cell.second), Colour(cell.first, cell.second));
  }
}

TEST_F(GridTest, ScrollingKeepsTheFixedRowAndMovesTheRest) {
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), 3);
  Repaint();
  EXPECT_TRUE(Drew(0, 0));
  EXPECT_FALSE(Drew(0, 1));
  EXPECT_EQ(ScreenPixel(0, 3), Colour(0, 3));
  EXPECT_EQ(grid->CellRect(0, 3).top, kRowHeight) << "first scrolled row right under the header";

  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), 30 - grid->VisibleRows()) << "stops at the last row";
}

TEST_F(GridTest, FewerRowsKeepTheLastOnesInView) {
  grid->SetTopRow(30);
  ASSERT_EQ(grid->TopRow(), 30 - grid->VisibleRows());
  grid->RowCount = 8;  // a shorter table filled in while scrolled down
  EXPECT_EQ(grid->TopRow(), 8 - grid->VisibleRows());
  Repaint();
  EXPECT_EQ(ScreenPixel(0, 7), Colour(0, 7)) << "the last row at the bottom";
  grid->RowCount = 3;  // fewer rows than fit
  EXPECT_EQ(grid->TopRow(), 1);
}

TEST_F(GridTest, ClickSelectsTheRowUnderTheMouse) {
  RECT cell = grid->CellRect(1, 2);
  uitest::ClickAt(grid->Handle(), cell.left + 10, cell.top + 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid->Row, 2);
  EXPECT_EQ(grid->Col, 1);
}

TEST_F(GridTest, ColumnSizingCanBeSwitchedOff) {
  HWND window = grid->Handle();
  auto drag = [window](int from, int to) {
    uitest::Press(window, from, kRowHeight / 2);
    uitest::MoveMouse(window, to, kRowHeight / 2);
    uitest::Release(window, to, kRowHeight / 2);
  };
  int border = grid->ColWidth(0);  // column 0's right border
  drag(border, border + 30);
  EXPECT_EQ(grid->ColWidth(0), 110);
  EXPECT_EQ(clicks, 0) << "a border drag is no click";

  grid->ColSizing = false;
  border = grid->ColWidth(0);
  drag(border, border + 30);
  EXPECT_EQ(grid->ColWidth(0), 110);
  EXPECT_EQ(grid->Row, 1) << "the header row is never selected";
}

}  // namespace
