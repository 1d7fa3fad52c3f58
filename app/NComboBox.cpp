#include "app/NComboBox.h"

#include <windows.h>

#include "ui/Dpi.h"

using namespace ui;

namespace {

constexpr TColor kHoverEdge = 0x3A90C8;
constexpr TColor kListBackground = 0xF0F0F0;

}  // namespace

TNComboBox::TNComboBox(TComboBox* combo, const TBitmap& normal, const TBitmap& strip,
                       const TBitmap& arrowPicture, const TBitmap& flagged)
    : combo(combo) {
  normalIcon.Assign(normal);
  buttonStrip.Assign(strip);
  arrow.Assign(arrowPicture);
  flaggedIcon.Assign(flagged);
  for (TBitmap* picture : {&normalIcon, &buttonStrip, &arrow, &flaggedIcon})
    picture->Transparent = true;
}

TNComboBox::~TNComboBox() {
  if (oldComboProc) combo->WindowProc = oldComboProc;
}

void TNComboBox::Install() {
  oldComboProc = combo->WindowProc;
  combo->WindowProc = [this](TMessage& message) { ComboWindowProc(message); };
}

void TNComboBox::SetFlags(const std::vector<int>& newFlags) { flags = newFlags; }

bool TNComboBox::Flagged(int item) const {
  return item >= 0 && item < static_cast<int>(flags.size()) && flags[item] == 1;
}

void TNComboBox::DrawFrame(TCanvas& canvas, int frame, RECT rect) {
  const int frameWidth = buttonStrip.PixelWidth() / 3;
  if (frameWidth <= 0) return;
  // The strip's frames are copied, not drawn through the transparent colour.
  const RECT area = canvas.Scaled(rect);
  StretchBlt(canvas.Handle(), area.left, area.top, area.right - area.left,
             area.bottom - area.top, buttonStrip.DC(), frame * frameWidth, 0, frameWidth,
             buttonStrip.PixelHeight(), SRCCOPY);
}

void TNComboBox::PaintBox(int state, int hover) {
  if (!combo->Handle()) return;
  const int width = combo->Width, height = combo->Height;
  TBitmap buffer(width, height, combo->Dpi());
  TCanvas& canvas = buffer.Canvas();
  DrawFrame(canvas, state >= 0 && state <= 2 ? state : 0, {0, 0, width, height});
  const TBitmap& icon = Flagged(combo->ItemIndex()) ? flaggedIcon : normalIcon;
  canvas.Draw(10, (height - icon.Height()) / 2, icon);
  canvas.Draw(width - 20, (height - arrow.Height()) / 2, arrow);
  canvas.Font.Assign(combo->Font);
  canvas.Font.Color = state == 1 ? clBlack : clWhite;
  canvas.Brush.Style = bsClear;
  const std::string text = combo->Item(combo->ItemIndex());
  textHeight = canvas.TextHeight(text.empty() ? "Ag" : text);
  canvas.TextOut(icon.Width() + 20, (height - textHeight) / 2, text);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 2;
  canvas.Pen.Color = hover == 1 ? kHoverEdge : clBlack;
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(0, 0, width, height);
  if (HDC dc = GetDC(combo->Handle())) {
    BitBlt(dc, 0, 0, buffer.PixelWidth(), buffer.PixelHeight(), buffer.DC(), 0, 0, SRCCOPY);
    ReleaseDC(combo->Handle(), dc);
  }
}

void TNComboBox::DrawListItem(const DRAWITEMSTRUCT& item) {
  // The item's rectangle is in the list's pixels; drawing is logical, at the window's DPI.
  const int dpi = combo->Dpi();
  const RECT& r = item.rcItem;
  const int pixelWidth = r.right - r.left, pixelHeight = r.bottom - r.top;
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  const int width = ScaleFromDpiUp(pixelWidth, dpi), height = ScaleFromDpiUp(pixelHeight, dpi);
  const int index = static_cast<int>(item.itemID);
  TBitmap buffer(width, height, dpi);
  TCanvas& canvas = buffer.Canvas();
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  if (selected) {
    DrawFrame(canvas, 1, {0, 0, width, height});
  } else {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = kListBackground;
    canvas.FillRect({0, 0, width, height});
  }
  const TBitmap& icon = Flagged(index) ? flaggedIcon : normalIcon;
  canvas.Draw(10, (height - icon.Height()) / 2, icon);
  BitBlt(item.hDC, r.left, r.top, pixelWidth, pixelHeight, buffer.DC(), 0, 0, SRCCOPY);
  if (selected && (item.itemState & ODS_FOCUS)) DrawFocusRect(item.hDC, &r);
  if (index < 0) return;

  TCanvas target(item.hDC);
  target.SetDpi(dpi);
  target.Font.Assign(combo->Font);
  target.Font.Color = clBlack;
  target.Brush.Style = bsClear;
  const std::string text = combo->Item(index).substr(0, 127);
  const int lineHeight = textHeight > 0 ? textHeight : target.TextHeight("Ag");
  target.TextOut(ScaleFromDpi(r.left, dpi) + icon.Width() + 20,
                 ScaleFromDpi(r.top, dpi) + (height - lineHeight) / 2, text);
}

void TNComboBox::ComboWindowProc(TMessage& message) {
  switch (message.Msg) {
    case WM_DRAWITEM:
      DrawListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
      message.Result = TRUE;
      return;
    case WM_COMMAND:
      oldComboProc(message);
      if (HIWORD(message.WParam) == CBN_SELCHANGE) PaintBox(0, 0);
      return;
    case WM_KILLFOCUS: case 240: case WM_PAINT: case WM_MOUSEMOVE: case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_KEYUP:
    case WM_ERASEBKGND: case WM_NCPAINT: case WM_SETFOCUS: case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      oldComboProc(message);
      TrackMessage(message);
      return;
    default:
      oldComboProc(message);
  }
}

void TNComboBox::TrackMessage(const TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
      focused = true;
      PaintBox(1, 0);
      break;
    case WM_NCPAINT: case WM_LBUTTONDBLCLK:
      PaintBox(1, 0);
      break;
    case WM_KILLFOCUS:
      focused = false;
      PaintBox(0, 0);
      break;
    case WM_PAINT:
      if (pressed) PaintBox(2, 0);
      else if (hot) PaintBox(1, 1);
      else PaintBox(0, 0);
      break;
    case WM_KEYDOWN:
      PaintBox(1, 0);
      pressed = true;
      break;
    case WM_KEYUP: case WM_LBUTTONUP:
      PaintBox(1, 0);
      pressed = false;
      break;
    case WM_LBUTTONDOWN:
      PaintBox(2, 0);
      pressed = true;
      break;
    case CM_MOUSEENTER:
      PaintBox(1, 1);
      hot = true;
      break;
    case WM_MOUSEMOVE:
      hot = true;
      break;
    case CM_MOUSELEAVE:
      PaintBox(0, 0);
      hot = false;
      pressed = false;
      break;
    default:
      PaintBox(0, 0);
  }
}
