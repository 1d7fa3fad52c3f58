// The form at another DPI: logical coordinates scaled to the window's pixels for painting,
// child windows, fonts and the mouse, and WM_DPICHANGED drawing the form anew.
#include <memory>

#include "tests/wine/UiTest.h"
#include "ui/ComboBox.h"
#include "ui/Dpi.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace {

using namespace ui;
using uitest::FormTest;

TEST(DpiScaling, LogicalToPixelsAndBack) {
  struct Case {
    int logical, dpi, pixels;
  } cases[] = {{540, 96, 540}, {540, 144, 810}, {540, 192, 1080}, {390, 120, 488},
               {1, 144, 2},    {3, 144, 5},     {-8, 144, -12},   {0, 192, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.logical) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(ScaleToDpi(c.logical, c.dpi), c.pixels);
    EXPECT_EQ(ScaleFromDpi(c.pixels, c.dpi), c.logical);
  }
  // Rounded up: 17 pixels at 144 DPI need 12 logical ones (11 give only 16.5).
  EXPECT_EQ(ScaleFromDpi(17, 144), 11);
  EXPECT_EQ(ScaleFromDpiUp(17, 144), 12);
  EXPECT_EQ(ScaleFromDpiUp(18, 144), 12);
}

TEST(DpiScaling, BitmapHasThePixelsOfItsDpiAndDrawsAtThem) {
  TBitmap picture(40, 20, 144);
  EXPECT_EQ(picture.Width(), 40);
  EXPECT_EQ(picture.PixelWidth(), 60);
  EXPECT_EQ(picture.PixelHeight(), 30);
  TCanvas& canvas = picture.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.FillRect({0, 0, 40, 20});
  canvas.Brush.Color = clWhite;
  canvas.FillRect({10, 0, 20, 20});  // pixels 15 ... 29
  EXPECT_EQ(picture.Pixel(14, 5), clBlack);
  EXPECT_EQ(picture.Pixel(15, 5), clWhite);
  EXPECT_EQ(picture.Pixel(29, 5), clWhite);
  EXPECT_EQ(picture.Pixel(30, 5), clBlack);
  // Text is measured at the DPI and given back in logical units that hold it.
  canvas.Font.Height = 20;
  const SIZE text = canvas.TextExtent("Capacity 238.4");
  TBitmap plain(1, 1);
  plain.Canvas().Font.Height = 20;
  const SIZE atDesign = plain.Canvas().TextExtent("Capacity 238.4");
  EXPECT_NEAR(text.cx, atDesign.cx, 3);
  EXPECT_GE(ScaleToDpi(text.cx, 144), atDesign.cx * 3 / 2 - 3);
}

HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

int FontPixelHeight(HFONT font) {
  LOGFONTW attributes = {};
  GetObjectW(font, sizeof(attributes), &attributes);
  return attributes.lfHeight < 0 ? -attributes.lfHeight : attributes.lfHeight;
}

TEST_F(FormTest, DpiChangedMessageLaysTheFormOutAtTheSuggestedPlace) {
  auto* combo = new TComboBox(form.get(), 20);
  combo->SetBounds(10, 40, 200, 26);
  combo->Font.Height = 14;
  auto* label = new TLabel(form.get());
  label->SetBounds(20, 100, 120, 24);
  label->Caption = "238.4 GB";
  label->Font.Height = 16;
  label->Font.Color = clWhite;
  label->AutoSize = true;
  const int widthAt96 = label->Width;
  ShowForm();
  int redrawnAt = 0;
  form->OnDpiChanged = [&](TObject*) { redrawnAt = form->Dpi(); };

  RECT suggested = {100, 80, 100 + 600, 80 + 450};
  SendMessageW(form->Handle(), kDpiChangedMessage, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(form->Dpi(), 144);
  EXPECT_EQ(redrawnAt, 144);
  RECT window;
  GetWindowRect(form->Handle(), &window);
  EXPECT_EQ(window.left, 100);
  EXPECT_EQ(window.top, 80);
  EXPECT_EQ(window.right - window.left, 600);  // 400 logical
  EXPECT_EQ(window.bottom - window.top, 450);
  EXPECT_EQ(form->ClientWidth(), 400);  // the layout stays logical
  EXPECT_EQ(form->BackBuffer().PixelWidth(), 600);

  RECT box;
  GetWindowRect(combo->Handle(), &box);
  MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&box), 2);
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, 60);
  EXPECT_EQ(box.right - box.left, 300);
  EXPECT_EQ(FontPixelHeight(FontOf(combo->Handle())), 21);
  EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 30);

  // The label measured its text again at the new DPI, and paints it in its scaled place.
  EXPECT_NEAR(label->Width, widthAt96, 3);
  form->PaintNow();
  bool textInside = false, textOutside = false;
  const TBitmap& painted = form->BackBuffer();
  for (int y = 0; y < painted.PixelHeight(); ++y)
    for (int x = 0; x < painted.PixelWidth(); ++x) {
      if (painted.Pixel(x, y) != clWhite) continue;
      const bool inside = x >= 30 && x < 30 + form->Scaled(label->Width) && y >= 150 &&
                          y < 150 + form->Scaled(label->Height);
      (inside ? textInside : textOutside) = true;
    }
  EXPECT_TRUE(textInside);
  EXPECT_FALSE(textOutside);
}

TEST_F(FormTest, MouseAtAScaledFormHitsTheLogicalControl) {
  form->ChangeDpi(192);
  auto* target = new TImage(form.get());
  target->SetBounds(100, 100, 40, 40);
  int clicks = 0;
  target->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  struct Case {
    int x, y;  // window pixels
    bool hits;
  } cases[] = {{210, 210, true}, {275, 275, true}, {150, 150, false}, {290, 210, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const int before = clicks;
    uitest::ClickAt(form->Handle(), c.x, c.y);
    EXPECT_EQ(clicks - before, c.hits ? 1 : 0);
  }
}

}  // namespace
