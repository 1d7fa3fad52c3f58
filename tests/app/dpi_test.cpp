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
  apptest::UseMachine("demo");
  Start();
  form->Show();
  apptest::Pump(50);
  const HFONT listFontAt96 =
      reinterpret_cast<HFONT>(SendMessageW(form->cboDrives->Handle(), WM_GETFONT, 0, 0));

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
    EXPECT_EQ(FontPixelHeight(form->cboDrives->Handle()),
              ScaleToDpi(form->cboDrives->Font.Height, c.dpi));
    EXPECT_EQ(SendMessageW(form->cboDrives->Handle(), CB_GETITEMHEIGHT, 0, 0),
              ScaleToDpi(form->cboDrives->ItemHeight(), c.dpi));
  }
  // Back at 96 DPI the drive list has the very font it started with.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(form->cboDrives->Handle(), WM_GETFONT, 0, 0)),
            listFontAt96);
}

// The capacity figure is drawn at the DPI, in its label's scaled place and at the scaled
// size: its accent-coloured pixels inside the label grow with the DPI.
TEST_F(AppTest, CapacityIsDrawnInsideItsLabelAtEachDpi) {
  apptest::UseMachine("demo");
  Start();
  ASSERT_TRUE(apptest::PumpUntil([&] { return !form->tmrUsed.Enabled && !form->tmrARS.Enabled; }));
  ASSERT_EQ(form->lbCap->Caption.get(), " 238.4");
  int insideAt96 = 0;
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
    // The digits cover as much of the label as at 96 DPI: their pixels grow with the square
    // of the DPI (less a little for the anti-aliased edges).
    if (dpi == 96) insideAt96 = inside;
    EXPECT_GT(insideAt96, 100);
    EXPECT_GT(inside, insideAt96 * dpi / 96 * dpi / 96 * 8 / 10);
  }
}

// Each label with a one-line caption holds its text at 96, 144 and 192 DPI: the text's width
// and its characters' height (the font's cell less the room for accents) fit the label's
// place in pixels. Text is measured at the DPI, where it does not grow exactly in proportion.
TEST_F(AppTest, EveryLabelHoldsItsTextAtEachDpi) {
  apptest::UseMachine("demo");
  Start();
  apptest::PumpUntil([&] { return !form->tmrUsed.Enabled && !form->tmrARS.Enabled; });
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
      TEXTMETRICW metrics = {};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      EXPECT_LE(text.cx, form->Scaled(label->Width));
      EXPECT_LE(metrics.tmHeight - metrics.tmInternalLeading, form->Scaled(label->Height));
    }
  }
}

}  // namespace
