// Tabs, gauges, digits and the hover pictures of the action buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/MainForm.h"
#include "app/NComboBox.h"
#include "app/Rendering.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Pictures.h"

using namespace ui;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string FormatNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

// One animation step: moves by `step`, but not past the target in the step's direction.
double StepToward(double shown, double step, double target) {
  const double next = shown + step;
  if ((step > 0 && next > target) || (step < 0 && next < target)) return target;
  return next;
}

bool Reached(double shown, double step, double target) {
  return (step > 0 && shown >= target) || (step < 0 && shown <= target);
}

}  // namespace

std::string SpaceText(double kib) {
  if (kib < 0) return "";
  if (kib / 1048576 > 1) return FormatNumber("%6.1f GB", kib / 1048576);
  if (kib / 1024 > 1) return FormatNumber("%6.1f MB", kib / 1024);
  return FormatNumber("%6.1f KB", kib);
}

std::string LifeText(int remainingPercent) {
  if (remainingPercent < 0) return "";
  return std::to_string(std::min(remainingPercent, 100)) + " %";
}

std::string TemperatureText(int celsius) {
  return celsius == kNoTemperature ? "" : std::to_string(celsius) + " \xC2\xB0" "C";
}

namespace {

// A figure wider than its place (five digits, a minus sign) is drawn in a smaller face
// rather than cut: its unit stays in sight.
void FitFigure(TLabel& figure, int height) {
  TBitmap measure(1, 1);
  figure.Font.Height = height;
  measure.Canvas().Font.Assign(figure.Font);
  while (height > 8 && measure.Canvas().TextWidth(figure.Caption.get()) > figure.Width) {
    figure.Font.Height = --height;
    measure.Canvas().Font.Assign(figure.Font);
  }
}

}  // namespace

void TfrmMainForm::btnTab1Click(TObject* sender) {
  const int tab = static_cast<TControl*>(sender)->Tag;
  cboDrives->Visible = tab != 4;
  if (tab == 7) RefreshSmartTable();
  if (tab == AcceleratorSwitch::kTab) {
    currentTab = tab;
    accelerator.RefreshTab();
  }
  ShowTab(tab);
}

void TfrmMainForm::ShowTab(int n) {
  currentTab = n;
  for (int i = 1; i < 10; ++i)
    if (TControl* page = FindControl("plTab" + std::to_string(i))) page->Visible = i == n;
  // The self-test page belongs to the diagnostic tab, which stays pressed on it.
  const int tab = n == SelfTest::kTab ? 6 : n;
  for (int i = 1; i <= 7; ++i) btnTab[i]->Down = i == tab;
}

void TfrmMainForm::btnSelfTestClick(TObject*) {
  ShowTab(SelfTest::kTab);
  selfTest.Refresh();
}

void TfrmMainForm::OpenHistory(HistoryGraph graph) {
  cboDrives->Visible = true;
  ShowTab(kHistoryTab);
  historyPage.Open(graph);
}

void TfrmMainForm::ShowCapacity(double x) {
  lbCap->Visible = x >= 0;
  if (x >= 0) lbCap->Caption = FormatNumber("%6.1f", x);
}

void TfrmMainForm::ShowFreeSpace(double kib) { lbFreeCap->Caption = SpaceText(kib); }

void TfrmMainForm::ShowUsedSpace(double kib) { lbUsedCap->Caption = SpaceText(kib); }

void TfrmMainForm::ShowLinkSpeed(double gbps) {
  TControl* digits[] = {imgSata1, imgSata2, imgDot, lbSataUnit};
  auto showDigits = [&](bool shown) {
    // A PCIe drive's link label stands where the dash would: both drawn would overlap.
    imgDash->Visible = !shown && !lblLinkSpeed->Visible;
    for (TControl* control : digits) control->Visible = shown;
  };
  if (gbps <= 0) {
    showDigits(false);
    return;
  }
  const int whole = static_cast<int>(gbps);
  const int tenth = static_cast<int>((gbps - whole) * 10);
  imgSata1->Picture.SetSize(0, 0);
  imgSata2->Picture.SetSize(0, 0);
  // Only the ten digit pictures exist: a speed of 10 Gb/s or more has no picture.
  auto* wholePicture = dynamic_cast<TImage*>(FindControl("imgS" + std::to_string(whole)));
  auto* tenthPicture = dynamic_cast<TImage*>(FindControl("imgS" + std::to_string(tenth)));
  if (!wholePicture || !tenthPicture) {
    showDigits(false);
    return;
  }
  imgSata1->Assign(wholePicture->Picture);
  imgSata2->Assign(tenthPicture->Picture);
  showDigits(true);
}

void TfrmMainForm::DrawUsedGauge(double percent) {
  // Copied pixel by pixel from the full disc, which is drawn at the window's DPI.
  const TBitmap& full = imgUsed100->Picture;
  TBitmap sector(imgUsed->Width, imgUsed->Height, full.Dpi());
  sector.Canvas().Brush.Style = bsSolid;
  sector.Canvas().Brush.Color = pictures::Cutout;
  sector.Canvas().FillRect({0, 0, imgUsed->Width, imgUsed->Height});
  const int width = sector.PixelWidth(), height = sector.PixelHeight();
  const int cx = width / 2, cy = height / 2, radius = width / 2;
  // Rays close enough that the rim has no gaps: three a degree at 96 DPI, more for more pixels.
  const int raysPerDegree = (3 * full.Dpi() + kDesignDpi - 1) / kDesignDpi;
  TPixelView fullPixels(imgUsed100->Picture), pixels(sector);
  for (int k = 0; raysPerDegree * percent * 3.6 > k; ++k) {
    const double angle = static_cast<double>(k) / raysPerDegree * kPi / 180;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (int r = 0; r < radius; ++r) {
      const int x = static_cast<int>(cx + r * cosA), y = static_cast<int>(cy - r * sinA);
      pixels.SetPixel(x, y, fullPixels.Pixel(x, y));
    }
  }
  sector.Transparent = true;
  sector.TransparentColor = pictures::Cutout;
  imgUsed->Assign(sector);
  imgUsed->Picture.Transparent = true;
  imgUsed->Picture.TransparentColor = pictures::Cutout;
  imgUsed->PictureChanged();
}

void TfrmMainForm::DrawHealthNeedle(int value) {
  // The figure reads what the needle points at, and only on the coloured scale: the grey one
  // means no life is known.
  lbLife->Caption = imgHealth1->Visible && value >= 0 ? LifeText(100 - std::min(value, 100)) : "";
  imgARS->Visible = value >= 0;
  if (value < 0) return;
  // A life reading outside 0 ... 100 still points at the end of the scale, not off it.
  const int v = std::min(value, 100);
  const int width = imgARS->Width, height = imgARS->Height;
  const int cx = width / 2, cy = height / 2, radius = width / 2;
  const double degrees = 1.8 * v;
  POINT tip;
  if (degrees == 90) {
    tip = {cx, static_cast<int>(cy - radius)};
  } else if (degrees == 0) {
    tip = {static_cast<int>(cx - radius), cy};
  } else if (degrees == 180) {
    tip = {static_cast<int>(cx + radius), cy};
  } else {
    const double a = degrees * kPi / 180;
    tip = {static_cast<int>(cx - radius * std::cos(a)), static_cast<int>(cy - radius * std::sin(a))};
  }
  TCanvas& canvas = imgARS->Picture.Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = pictures::Cutout;
  canvas.FillRect({0, 0, width, height});
  const double slope = tip.x == cx ? 1.0 : static_cast<double>(tip.y - cy) / (tip.x - cx);
  const double normal = slope == 0 ? 1.0 : -1 / slope;
  const int offset = static_cast<int>(cy - cx * normal);
  const double half = 2 / std::sqrt(normal * normal + 1);
  const double p1x = cx + half, p2x = cx - half;
  struct Stroke {
    double x, y;
    TColor colour;
    int width;
  };
  const Stroke strokes[] = {{p1x, normal * p1x + offset, 0x868686, 2},
                            {p2x, normal * p2x + offset, 0x8F8F8F, 2},
                            {static_cast<double>(cx), static_cast<double>(cy), 0x909090, 1}};
  canvas.Pen.Style = psSolid;
  for (const Stroke& stroke : strokes) {
    canvas.Pen.Color = stroke.colour;
    canvas.Pen.Width = stroke.width;
    canvas.MoveTo(static_cast<int>(stroke.x), static_cast<int>(stroke.y));
    canvas.LineTo(tip.x, tip.y);
  }
  imgARS->Picture.Transparent = true;
  imgARS->Picture.TransparentColor = pictures::Cutout;
  imgARS->PictureChanged();
}

void TfrmMainForm::tmrUsedTimer(TObject*) {
  tmrUsed.Enabled = false;
  usedShown = StepToward(usedShown, 5 * usedStep, usedTarget);
  DrawUsedGauge(usedShown);
  // Painted now, without taking other messages: a pump here took the keys meant for a
  // message box open meanwhile (its Enter never reached the box).
  UpdateWindow(Handle());
  if (!Reached(usedShown, usedStep, usedTarget)) tmrUsed.Enabled = true;
}

void TfrmMainForm::tmrARSTimer(TObject*) {
  tmrARS.Enabled = false;
  healthShown = StepToward(healthShown, healthStep, healthTarget);
  DrawHealthNeedle(std::max(0, static_cast<int>(healthShown)));  // -1 would hide it
  UpdateWindow(Handle());
  if (!Reached(healthShown, healthStep, healthTarget)) tmrARS.Enabled = true;
}

void TfrmMainForm::ShowTemperature(int celsius) {
  driveTemperature = celsius;
  Label11->Hint = Text(11);
  lbTemperature->Caption = TemperatureText(celsius);
  FitFigure(*lbTemperature, kFigureHeight);
  if (celsius == kNoTemperature) {
    // No reading: the grey thermometer beneath shows rather than a green one claiming "cool".
    imgTemp1->Visible = false;
    imgTemp2->Visible = false;
    return;
  }
  Label11->Hint += ": " + TemperatureText(celsius);
  const bool hot = celsius >= hotCelsius;
  imgTemp1->Visible = !hot;
  imgTemp2->Visible = hot;
}

void TfrmMainForm::FormDpiChanged(TObject*) {
  DrawPictures();
  DrawUsedGauge(usedShown);
  if (imgARS->Visible) DrawHealthNeedle(static_cast<int>(healthShown));
  ShowLinkSpeed(linkSpeed);
  if (comboPainter) {
    comboPainter.reset();  // gives the drive list its procedure back
    comboPainter = std::make_unique<TNComboBox>(cboDrives, Image5->Picture, Image6->Picture,
                                                Image7->Picture, Image11->Picture);
    comboPainter->SetFlags(accelerator.flags);
    comboPainter->Install();
    comboPainter->PaintBox(0, 0);
  }
  // Texts measured again at the new DPI: the places that follow from their sizes too.
  ArrangeLocalisedControls();
  if (StringGrid1->RowCount > StringGrid1->FixedRows) FitSmartColumns();
}

namespace {

TImage* HoverPicture(TfrmMainForm& form, TObject* sender) {
  if (sender == form.lbFormat) return form.imgT2h;
  if (sender == form.lbUpdate) return form.imgT3h;
  if (sender == form.lbVelocache) return form.imgT5h;
  if (sender == form.lbScan) return form.imgT6h;
  return nullptr;
}

}  // namespace

void TfrmMainForm::ActionMouseEnter(TObject* sender) {
  if (TImage* picture = HoverPicture(*this, sender)) picture->Visible = true;
}

void TfrmMainForm::ActionMouseLeave(TObject* sender) {
  if (TImage* picture = HoverPicture(*this, sender)) picture->Visible = false;
}
