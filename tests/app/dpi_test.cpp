// The main window on screens of 144 and 192 DPI: WM_DPICHANGED lays it out anew at the
// suggested place, its pictures are drawn again at the new DPI (not stretched), and every
// label still holds its text.
#include <string>
#include <vector>

#include "tests/app/AppTest.h"
#include "ui/Dpi.h"
#include "ui/Utf8.h"

namespace {

using apptest::AppTest;
using namespace ui;

void SendDpiChanged(TfrmMainForm& form, int dpi, RECT suggested) {
  SendMessageW(form.Handle(), kDpiChangedMessage, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
}

SIZE WindowSize(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

int FontPixelHeight(HWND window) {
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font),
             &font);
  return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

void CollectLabels(TContainer& container, std::vector<TLabel*>& labels) {
  for (TControl* control : container.Controls()) {
    if (auto* label = dynamic_cast<TLabel*>(control)) labels.push_back(label);
    if (TContainer* inner = control->AsContainer()) CollectLabels(*inner, labels);
  }
}

TEST_F(AppTest, DpiChangeLaysTheWindowOutAgainAtTheSuggestedPlace) {
  Start();
  form->Show();
  apptest::Pump(50);
  const HFONT gridFontAt96 = reinterpret_cast<HFONT>(
      SendMessageW(form->StringGrid1->Handle(), WM_GETFONT, 0, 0));

  struct Case {
    int dpi;
    RECT suggested;
  } cases[] = {{144, {40, 30, 40 + 810, 30 + 585}}, {192, {0, 0, 1080, 780}},
               {96, {200, 100, 740, 490}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    SendDpiChanged(*form, c.dpi, c.suggested);
    RECT window;
    GetWindowRect(form->Handle(), &window);
    EXPECT_EQ(window.left, c.suggested.left);
    EXPECT_EQ(window.top, c.suggested.top);
    const SIZE size = WindowSize(form->Handle());
    EXPECT_EQ(size.cx, ScaleToDpi(540, c.dpi));
    EXPECT_EQ(size.cy, ScaleToDpi(390, c.dpi));
    // The outline is cut from the window's picture, drawn again at the new DPI.
    RECT outline;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(form->Handle(), region);
    GetRgnBox(region, &outline);
    DeleteObject(region);
    EXPECT_EQ(outline.right, ScaleToDpi(540, c.dpi));
    EXPECT_EQ(outline.bottom, ScaleToDpi(390, c.dpi));
    for (TImage* picture : {form->imgStyle1, form->imgHealth1, form->imgTemp1, form->imgUsed,
                            form->imgS[3], form->imgTrimOff}) {
      SCOPED_TRACE(picture->Name);
      EXPECT_EQ(picture->Picture.Dpi(), c.dpi);
      EXPECT_EQ(picture->Picture.PixelWidth(), ScaleToDpi(picture->Width, c.dpi));
    }
    // Child windows: placed and lettered at the new DPI.
    EXPECT_EQ(WindowSize(form->cboDrives->Handle()).cx, ScaleToDpi(520, c.dpi));
    EXPECT_EQ(WindowSize(form->StringGrid1->Handle()).cx, ScaleToDpi(518, c.dpi));
    EXPECT_EQ(FontPixelHeight(form->StringGrid1->Handle()), ScaleToDpi(11, c.dpi));
  }
  // Back at 96 DPI the grid has the very font it started with.
  EXPECT_EQ(reinterpret_cast<HFONT>(
                SendMessageW(form->StringGrid1->Handle(), WM_GETFONT, 0, 0)),
            gridFontAt96);
}

// The window's own drawing keeps the capacity figure in the accent colour inside its label
// at every DPI: the figure is drawn at the DPI, where the label is.
TEST_F(AppTest, CapacityIsDrawnInsideItsLabelAtEachDpi) {
  Start();
  form->FormActivate();
  ASSERT_TRUE(apptest::PumpUntil([&] { return form->lbCap->Visible && !form->lbCap->Caption.get().empty(); }));
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    form->ChangeDpi(dpi);
    form->PaintNow();
    const TBitmap& painted = form->BackBuffer();
    const POINT at = form->lbCap->FormPosition();
    int inside = 0;
    for (int y = form->Scaled(at.y); y < form->Scaled(at.y + form->lbCap->Height); ++y)
      for (int x = form->Scaled(at.x); x < form->Scaled(at.x + form->lbCap->Width); ++x)
        if (painted.Pixel(x, y) == theme::Accent) ++inside;
    // The digits cover about as much of the label as at 96 DPI, in pixels squared.
    EXPECT_GT(inside, 60 * dpi / 96 * dpi / 96);
  }
}

// Each label with a one-line caption holds its text at 144 and 192 DPI as it does at 96:
// text is measured at the DPI, where it does not grow exactly in proportion.
TEST_F(AppTest, EveryLabelHoldsItsTextAtEachDpi) {
  Start();
  form->FormActivate();
  apptest::Pump(200);
  std::vector<TLabel*> labels;
  CollectLabels(*form, labels);
  ASSERT_GT(labels.size(), 20u);
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    form->ChangeDpi(dpi);
    for (TLabel* label : labels) {
      const std::string caption = label->Caption;
      if (caption.empty() || label->WordWrap || caption.find('\n') != std::string::npos)
        continue;
      SCOPED_TRACE(label->Name + " \"" + caption + "\"");
      // The text's extent in the window's pixels, with the font the window draws it with.
      TBitmap measure(1, 1);
      HDC dc = measure.DC();
      HGDIOBJ old = SelectObject(dc, label->Font.Handle(dpi));
      SIZE text = {};
      const std::wstring wide = Utf16(caption);
      GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &text);
      SelectObject(dc, old);
      EXPECT_LE(text.cx, form->Scaled(label->Width));
      EXPECT_LE(text.cy, form->Scaled(label->Height));
    }
  }
}

}  // namespace
