// The form paints its windowless controls into its back buffer in z-order, clipped to their
// containers, leaving out transparent pixels and transparent backgrounds.
#include "tests/wine/UiTest.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace {

using namespace ui;
using uitest::FormTest;

constexpr TColor kForm = 0x101010, kPanel = 0x2020C0, kPicture = 0x20C020, kCut = 0xFF00FF,
                 kLabel = 0xC02020, kInner = 0x00E0E0;

class PaintTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Color = kForm;
    panel = new TPanel(form.get());
    panel->SetBounds(10, 10, 100, 100);
    panel->Color = kPanel;
    // A picture with a strip of the transparent colour at each side, overlapping the panel's
    // right edge: x 90..99 and 140..149 are cut.
    image = new TImage(form.get());
    image->SetBounds(90, 20, 60, 40);
    image->Picture.SetSize(60, 40);
    image->Picture.TransparentColor = kCut;
    TCanvas& canvas = image->Canvas();
    canvas.Brush.Color = kPicture;
    canvas.FillRect({0, 0, 60, 40});
    canvas.Brush.Color = kCut;
    canvas.FillRect({0, 0, 10, 40});
    canvas.FillRect({50, 0, 60, 40});
    image->Transparent = true;
    // A label inside the panel that reaches past the panel's bottom edge.
    inner = new TLabel(panel);
    inner->SetBounds(5, 90, 40, 30);
    inner->Transparent = false;
    inner->Color = kInner;
  }

  TColor At(int x, int y) {
    form->PaintNow();
    return form->BackBuffer().Pixel(x, y);
  }

  TPanel* panel;
  TImage* image;
  TLabel* inner;
};

TEST_F(PaintTest, OverlappingControlsPaintInZOrderWithTheirTransparency) {
  struct Probe {
    const char* what;
    int x, y;
    TColor expected;
  };
  const Probe probes[] = {
      {"form outside every control", 5, 5, kForm},
      {"panel alone", 50, 50, kPanel},
      {"picture over the panel", 105, 30, kPicture},
      {"cut pixels show the panel", 95, 30, kPanel},
      {"cut pixels outside the panel show the form", 145, 30, kForm},
      {"picture outside the panel", 130, 30, kPicture},
      {"child placed by its container's origin", 20, 105, kInner},
      {"child clipped at its container's edge", 20, 115, kForm},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_EQ(At(probe.x, probe.y), probe.expected);
  }
}

TEST_F(PaintTest, ZOrderVisibilityAndTransparencyChangesRepaint) {
  ShowForm();
  panel->BringToFront();  // now the panel covers the picture where they overlap
  EXPECT_EQ(At(105, 30), kPanel);
  EXPECT_EQ(At(125, 30), kPicture);  // beyond the panel the picture still shows

  image->Transparent = false;  // the cut colour is painted like any other
  panel->SendToBack();
  EXPECT_EQ(At(95, 30), kCut);

  panel->Visible = false;  // hides its children too
  EXPECT_EQ(At(50, 50), kForm);
  EXPECT_EQ(At(20, 105), kForm);

  inner->Transparent = true;
  panel->Visible = true;
  EXPECT_EQ(At(20, 105), kPanel);
}

TEST_F(PaintTest, PropertyChangeRepaintsTheWindow) {
  ShowForm();
  form->PaintNow();
  panel->Color = kLabel;  // no explicit repaint: the property invalidates the form
  HDC dc = GetDC(form->Handle());
  EXPECT_TRUE(uitest::PumpUntil([&] { return GetPixel(dc, 50, 50) == kLabel; }))
      << std::hex << GetPixel(dc, 50, 50);
  ReleaseDC(form->Handle(), dc);
}

TEST_F(PaintTest, AutoSizedLabelFollowsItsCaption) {
  auto* label = new TLabel(form.get());
  label->AutoSize = true;
  label->Caption = "OK";
  int shortWidth = label->Width;
  label->Caption = "A much longer caption";
  EXPECT_GT(label->Width, shortWidth * 3);
  int oneLine = label->Height;
  label->Caption = "two\nlines";
  EXPECT_GE(label->Height, oneLine * 2 - 1);
}

}  // namespace
