#include "ui/StringGrid.h"

#include "ui/Dpi.h"
#include "ui/WindowClass.h"

namespace ui {

namespace {
const char kGridClass[] = "KestrelStringGrid";

}  // namespace

TStringGrid::TStringGrid(TContainer* parent) : TWinControl(parent) {
  Width = 320;
  Height = 120;
  Color = clWhite;
  Font.Color = theme::GridText;
  RegisterWindowClass(kGridClass, DefWindowProcW, CS_DBLCLKS);  // subclassed at creation
  CreateHandle(kGridClass, WS_VSCROLL | WS_TABSTOP);
  UpdateScrollBar();
}

int TStringGrid::ColWidth(int column) const {
  if (column < 0 || column >= ColCount) return 0;
  return column < static_cast<int>(widths_.size()) ? widths_[column] : 64;
}

void TStringGrid::SetColWidth(int column, int width) {
  if (column < 0 || column >= ColCount) return;
  if (static_cast<int>(widths_.size()) < ColCount) widths_.resize(ColCount, 64);
  widths_[column] = width < 0 ? 0 : width;
  Changed();
}

void TStringGrid::FitColumnsToText(int stretch, int padding) {
  if (widths_.size() < static_cast<size_t>(ColCount)) widths_.resize(ColCount, 64);
  TCanvas& canvas = Canvas();
  int others = 0;
  for (int c = 0; c < ColCount; ++c) {
    int widest = 0;
    for (int r = 0; r < RowCount; ++r) {
      std::string text = Cell(c, r);
      text.erase(text.find_last_not_of(' ') + 1);  // padding blanks show nothing
      const int width = canvas.TextWidth(text);
      if (width > widest) widest = width;
    }
    widths_[c] = widest + padding;
    if (c != stretch) others += widths_[c] + 1;  // each column ends in a one-pixel line
  }
  if (stretch >= 0 && stretch < ColCount) {
    const int rest = LogicalClient().right - others - 1;
    widths_[stretch] = rest > 0 ? rest : 0;
  }
  Changed();
}

const std::string& TStringGrid::Cell(int column, int row) const {
  static const std::string empty;
  if (column < 0 || row < 0 || row >= static_cast<int>(cells_.size()) ||
      column >= static_cast<int>(cells_[row].size())) {
    return empty;
  }
  return cells_[row][column];
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
  if (column < 0 || row < 0) return;
  if (row >= static_cast<int>(cells_.size())) cells_.resize(row + 1);
  if (column >= static_cast<int>(cells_[row].size())) cells_[row].resize(column + 1);
  cells_[row][column] = text;
  if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

TCanvas& TStringGrid::Canvas() {
  if (buffer_.Empty() || buffer_.Dpi() != Dpi()) buffer_.SetSize(1, 1, Dpi());
  if (!painting_) buffer_.Canvas().Font.Assign(Font);
  return buffer_.Canvas();
}

RECT TStringGrid::LogicalClient() const {
  RECT client;
  GetClientRect(Handle(), &client);
  return {0, 0, ScaleFromDpi(client.right, Dpi()), ScaleFromDpi(client.bottom, Dpi())};
}

int TStringGrid::ClientHeight() const { return LogicalClient().bottom; }

int TStringGrid::VisibleRows() const {
  int rowHeight = DefaultRowHeight;
  int body = ClientHeight() - FixedRows * rowHeight;
  return rowHeight > 0 && body > 0 ? body / rowHeight : 0;
}

void TStringGrid::SetTopRow(int row) {
  int last = RowCount - VisibleRows();
  if (row > last) row = last;
  if (row < FixedRows) row = FixedRows;
  if (row == topRow_) return;
  topRow_ = row;
  UpdateScrollBar();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TStringGrid::Changed() {
  if (Handle()) {
    // Fewer rows than before: the last ones stay in view instead of an empty band.
    if (topRow_ > RowCount - VisibleRows()) topRow_ = RowCount - VisibleRows();
    if (topRow_ < FixedRows) topRow_ = FixedRows;
    UpdateScrollBar();
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  TWinControl::Changed();
}

void TStringGrid::UpdateScrollBar() {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = RowCount - FixedRows - 1;
  info.nPage = static_cast<UINT>(VisibleRows());
  info.nPos = topRow_ - FixedRows;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void TStringGrid::Scroll(int request) {
  switch (request) {
    case SB_LINEUP: SetTopRow(topRow_ - 1); break;
    case SB_LINEDOWN: SetTopRow(topRow_ + 1); break;
    case SB_PAGEUP: SetTopRow(topRow_ - VisibleRows()); break;
    case SB_PAGEDOWN: SetTopRow(topRow_ + VisibleRows()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &info);
      SetTopRow(FixedRows + info.nTrackPos);
      break;
    }
  }
}

RECT TStringGrid::CellRect(int column, int row) const {
  RECT rect = {0, 0, 0, 0};
  if (column < 0 || column >= ColCount || row < 0 || row >= RowCount) return rect;
  int y;
  if (row < FixedRows) {
    y = row * DefaultRowHeight;
  } else {
    if (row < topRow_ || row >= topRow_ + VisibleRows() + 1) return rect;
    y = (FixedRows + row - topRow_) * DefaultRowHeight;
  }
  int x = 0;
  for (int c = 0; c < column; ++c) x += ColWidth(c) + 1;
  return {x, y, x + ColWidth(column), y + DefaultRowHeight - 1};
}

bool TStringGrid::CellAt(int x, int y, int& column, int& row) const {
  for (int r = 0; r < RowCount; ++r) {
    for (int c = 0; c < ColCount; ++c) {
      RECT rect = CellRect(c, r);
      rect.right += 1;  // the grid line belongs to the cell before it
      rect.bottom += 1;
      POINT point = {x, y};
      if (PtInRect(&rect, point)) {
        column = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

int TStringGrid::ColumnBorderAt(int x, int y) const {
  if (!ColSizing || y >= FixedRows * DefaultRowHeight) return -1;
  int right = 0;
  for (int c = 0; c < ColCount; ++c) {
    right += ColWidth(c) + 1;
    if (x >= right - 4 && x <= right + 2) return c;
  }
  return -1;
}

void TStringGrid::PaintGrid(HDC target) {
  const RECT client = LogicalClient();
  if (buffer_.Width() != client.right || buffer_.Height() != client.bottom ||
      buffer_.Dpi() != Dpi()) {
    buffer_.SetSize(client.right, client.bottom, Dpi());
  }
  TCanvas& canvas = buffer_.Canvas();
  HDC dc = canvas.Handle();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = GridLines ? GridLineColor.get() : Color.get();
  canvas.FillRect(client);
  int shownRows = FixedRows + VisibleRows() + 1;
  struct PaintingFlag {  // cleared even when a handler throws
    explicit PaintingFlag(bool& flag) : flag(flag) { flag = true; }
    ~PaintingFlag() { flag = false; }
    bool& flag;
  } painting(painting_);
  for (int r = 0; r < RowCount; ++r) {
    if (r >= FixedRows && (r < topRow_ || r >= topRow_ + shownRows - FixedRows)) continue;
    for (int c = 0; c < ColCount; ++c) {
      RECT rect = CellRect(c, r);
      if (IsRectEmpty(&rect)) continue;
      TGridDrawState state;
      state.Fixed = r < FixedRows;
      state.Selected = !state.Fixed && r == Row;
      const RECT pixels = canvas.Scaled(RECT{rect.left - 1, rect.top, rect.right, rect.bottom});
      HRGN clip = CreateRectRgnIndirect(&pixels);
      SelectClipRgn(dc, clip);
      DeleteObject(clip);
      canvas.Font.Assign(Font);
      canvas.Brush.Style = bsSolid;
      if (OnDrawCell) {
        OnDrawCell(this, c, r, rect, state);
      } else {
        DrawCellPlain(c, r, rect, state);
      }
    }
  }
  SelectClipRgn(dc, nullptr);
  GdiFlush();
  BitBlt(target, 0, 0, buffer_.PixelWidth(), buffer_.PixelHeight(), dc, 0, 0, SRCCOPY);
}

void TStringGrid::DrawCellPlain(int column, int row, RECT rect, TGridDrawState state) {
  TCanvas& canvas = buffer_.Canvas();
  if (state.Fixed) {
    canvas.Brush.Color = theme::GridHeader;
    canvas.Font.Color = theme::TextDim;
  } else if (state.Selected) {
    canvas.Brush.Color = theme::Accent;
    canvas.Font.Color = clWhite;
  } else {
    canvas.Brush.Color = row % 2 ? theme::GridOdd : theme::GridEven;
  }
  canvas.FillRect(rect);
  canvas.TextOut(rect.left + 6, rect.top + 3, Cell(column, row));
}

void TStringGrid::WndProc(TMessage& message) {
  // Mouse positions in the grid's logical coordinates (meaningless for other messages).
  int x = ScaleFromDpi(static_cast<short>(LOWORD(message.LParam)), Dpi());
  int y = ScaleFromDpi(static_cast<short>(HIWORD(message.LParam)), Dpi());
  switch (message.Msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle(), &paint);
      PaintGrid(dc);
      EndPaint(Handle(), &paint);
      return;
    }
    case WM_ERASEBKGND:
      message.Result = 1;
      return;
    case WM_SIZE:
      UpdateScrollBar();
      break;
    case WM_VSCROLL:
      Scroll(LOWORD(message.WParam));
      return;
    case WM_MOUSEWHEEL:
      SetTopRow(topRow_ - 3 * static_cast<short>(HIWORD(message.WParam)) / WHEEL_DELTA);
      return;
    case WM_SETCURSOR:
      if (LOWORD(message.LParam) == HTCLIENT) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(Handle(), &at);
        at = {ScaleFromDpi(at.x, Dpi()), ScaleFromDpi(at.y, Dpi())};
        if (sizingColumn_ >= 0 || ColumnBorderAt(at.x, at.y) >= 0) {
          SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
          message.Result = TRUE;
          return;
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus();
      int border = ColumnBorderAt(x, y);
      if (border >= 0) {
        sizingColumn_ = border;
        sizingStartX_ = x;
        sizingStartWidth_ = ColWidth(border);
        SetCapture(Handle());
        return;
      }
      int column, row;
      if (CellAt(x, y, column, row) && row >= FixedRows) {
        Col = column;
        Row = row;
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      return;
    }
    case WM_MOUSEMOVE:
      if (sizingColumn_ >= 0) {
        int width = sizingStartWidth_ + x - sizingStartX_;
        SetColWidth(sizingColumn_, width < 4 ? 4 : width);
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (sizingColumn_ >= 0) {
        sizingColumn_ = -1;
        ReleaseCapture();
        return;
      }
      Click();
      return;
  }
  TWinControl::WndProc(message);
}

}  // namespace ui
