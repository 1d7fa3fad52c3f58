// Every picture of the window, drawn by code in the look of the control layer: the window
// and page backgrounds with their tiles, the gauges, digits, switches, action buttons and
// the drive-list pictures. Transparent pictures use the layer's cut-out colour.
#include <cmath>

#include "app/MainForm.h"
#include "ui/Pictures.h"
#include "ui/Theme.h"

using namespace ui;

namespace {

constexpr TColor kCut = pictures::Cutout;
constexpr TColor kGreen = 0x4CC34C;
constexpr TColor kYellow = 0x2CD4F0;
constexpr TColor kRed = 0x3C3CE0;
constexpr TColor kGrey = 0x808080;
constexpr TColor kSilver = 0xC8C0B8;

TColor Mix(TColor a, TColor b, double t) {
  TColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    result |= static_cast<TColor>(std::lround(x + (y - x) * t)) << shift;
  }
  return result;
}

// Sizes the image's picture and fills it: with the cut-out colour (transparent) or a colour.
TCanvas& Begin(TImage* image, bool transparent, TColor fill = theme::Background) {
  image->Picture.SetSize(image->Width, image->Height, image->Form()->Dpi());
  image->Transparent = transparent;
  image->Picture.TransparentColor = transparent ? kCut : clNone;
  TCanvas& canvas = image->Picture.Canvas();
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = transparent ? kCut : fill;
  canvas.FillRect({0, 0, image->Width, image->Height});
  image->PictureChanged();
  return canvas;
}

void Tile(TCanvas& canvas, int left, int top, int right, int bottom) {
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = theme::Edge;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = theme::Surface;
  canvas.RoundRect(left, top, right, bottom, 12);
}

void Write(TCanvas& canvas, int x, int y, const std::string& text, TColor colour, int height,
           bool bold) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = theme::FontName;
  canvas.Font.Color = colour;
  canvas.Font.Height = height;
  canvas.Font.Bold = bold;
  canvas.TextOut(x, y, text);
  canvas.Brush.Style = bsSolid;
}

void Disc(TCanvas& canvas, int left, int top, int size, TColor colour) {
  canvas.Pen.Style = psClear;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = colour;
  canvas.Ellipse(left, top, left + size + 1, top + size + 1);
  canvas.Pen.Style = psSolid;
}

// A half ring from the left through the top to the right; `colourAt` gets 0 ... 1. Centre and
// radii are logical; the ring is set pixel by pixel at the picture's DPI.
template <typename ColourAt>
void HalfRing(TBitmap& picture, double cx, double cy, double outer, double inner,
              ColourAt colourAt) {
  const double scale = picture.Dpi() / 96.0;
  cx *= scale, cy *= scale, outer *= scale, inner *= scale;
  TPixelView pixels(picture);
  for (int y = 0; y < picture.PixelHeight(); ++y)
    for (int x = 0; x < picture.PixelWidth(); ++x) {
      const double dx = x + 0.5 - cx, dy = cy - (y + 0.5);
      const double r = std::hypot(dx, dy);
      if (dy < -0.5 || r > outer || r < inner) continue;
      const double angle = std::atan2(dy, dx);  // pi at the left, 0 at the right
      pixels.SetPixel(x, y, colourAt(1.0 - angle / 3.14159265358979));
    }
}

void Thermometer(TImage* image, TColor colour) {
  TCanvas& canvas = Begin(image, true);
  canvas.Pen.Color = theme::Edge;
  canvas.Brush.Color = theme::SurfaceHigh;
  canvas.RoundRect(15, 2, 25, 30, 10);
  Disc(canvas, 11, 24, 14, theme::SurfaceHigh);
  canvas.Brush.Color = colour;
  canvas.Pen.Style = psClear;
  canvas.FillRect({18, 10, 22, 28});
  Disc(canvas, 13, 26, 10, colour);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = theme::TextDim;
  for (int y = 8; y <= 22; y += 4) {
    canvas.MoveTo(27, y);
    canvas.LineTo(31, y);
  }
}

// Seven-segment digit in the accent colour.
void Digit(TImage* image, int value) {
  static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  TCanvas& canvas = Begin(image, true);
  canvas.Brush.Color = theme::Accent;
  canvas.Pen.Style = psClear;
  const int w = image->Width, h = image->Height, t = 4, mid = h / 2;
  const RECT segment[7] = {{t, 0, w - t, t},          {w - t, t, w, mid - 1},
                           {w - t, mid + 1, w, h - t}, {t, h - t, w - t, h},
                           {0, mid + 1, t, h - t},     {0, t, t, mid - 1},
                           {t, mid - t / 2, w - t, mid + t / 2}};
  for (int s = 0; s < 7; ++s)
    if (kSegments[value] & (1 << s)) canvas.FillRect(segment[s]);
  canvas.Pen.Style = psSolid;
}

void Switch(TImage* image, bool on, bool lit) {
  TCanvas& canvas = Begin(image, true);
  canvas.Pen.Color = lit ? theme::Text : theme::Edge;
  canvas.Pen.Width = lit ? 2 : 1;
  canvas.Brush.Color = on ? (lit ? Mix(theme::Accent, clWhite, 0.2) : theme::Accent)
                          : (lit ? theme::Edge : theme::SurfaceHigh);
  canvas.RoundRect(1, 1, image->Width - 1, image->Height - 1, image->Height - 2);
  canvas.Pen.Width = 1;
  const int knob = image->Height - 8;
  Disc(canvas, on ? image->Width - knob - 5 : 4, 4, knob, clWhite);
  Write(canvas, on ? 14 : image->Width / 2 - 6, 8, on ? "ON" : "OFF",
        on ? theme::Text : theme::TextDim, 14, true);
}

void ActionButton(TImage* image, bool lit) {
  TCanvas& canvas = Begin(image, true);
  canvas.Pen.Color = theme::Accent;
  canvas.Brush.Color = lit ? theme::Accent : theme::SurfaceHigh;
  canvas.RoundRect(0, 0, image->Width, image->Height, 14);
}

// A page's background with one large tile and an illustration on its left.
TCanvas& PageBackground(TImage* image) {
  TCanvas& canvas = Begin(image, false);
  Tile(canvas, 6, 48, 517, 290);
  return canvas;
}

void DriveGlyph(TCanvas& canvas, int left, int top, int width, int height, TColor colour) {
  canvas.Pen.Color = theme::Edge;
  canvas.Brush.Color = colour;
  canvas.RoundRect(left, top, left + width, top + height, 6);
  canvas.Brush.Color = theme::Background;
  canvas.FillRect({left + 4, top + height - 6, left + width - 4, top + height - 4});
}

}  // namespace

void TfrmMainForm::DrawPictures() {
  // The window: rounded, a title band with the icon and the resting close/minimise glyphs.
  {
    Picture.SetSize(540, 390, Dpi());
    Picture.TransparentColor = kCut;
    TCanvas& canvas = Picture.Canvas();
    canvas.Brush.Color = kCut;
    canvas.FillRect({0, 0, 540, 390});
    canvas.Pen.Color = theme::Edge;
    canvas.Brush.Color = theme::Background;
    canvas.RoundRect(0, 0, 540, 390, 14);
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = theme::Surface;
    canvas.RoundRect(1, 1, 539, 36, 14);
    canvas.FillRect({1, 20, 539, 36});
    canvas.Brush.Color = theme::Accent;
    canvas.FillRect({1, 36, 539, 37});
    canvas.Pen.Style = psSolid;
    TBitmap icon, close, mini;
    pictures::AppIcon(icon, 22, Dpi());
    icon.Transparent = true;
    canvas.Draw(12, 7, icon);
    pictures::CloseGlyph(close, false, Dpi());
    pictures::MinimiseGlyph(mini, false, Dpi());
    close.Transparent = mini.Transparent = true;
    canvas.Draw(514, 10, close);
    canvas.Draw(492, 10, mini);
    ShapeFromPicture();
  }
  pictures::CloseGlyph(imgClose->Picture, true, Dpi());
  imgClose->Transparent = true;
  pictures::MinimiseGlyph(imgMini->Picture, true, Dpi());
  imgMini->Transparent = true;

  // Page 1: seven tiles.
  {
    TCanvas& canvas = Begin(imgStyle1, false);
    Tile(canvas, 6, 48, 256, 120);
    Tile(canvas, 262, 48, 517, 120);
    Tile(canvas, 6, 126, 176, 290);
    Tile(canvas, 182, 126, 346, 206);
    Tile(canvas, 352, 126, 517, 206);
    Tile(canvas, 182, 212, 346, 290);
    Tile(canvas, 352, 212, 517, 290);
    Write(canvas, 202, 86, "GB", theme::TextDim, 16, true);
    canvas.Brush.Color = kSilver;
    canvas.FillRect({274, 64, 284, 74});
    Write(canvas, 290, 60, "FREE", theme::TextDim, 12, true);
    canvas.Brush.Color = theme::Accent;
    canvas.FillRect({274, 92, 284, 102});
    Write(canvas, 290, 88, "USED", theme::TextDim, 12, true);
    Write(canvas, 16, 132, "SPACE", theme::TextDim, 11, true);
    Disc(canvas, 26, 150, 129, kSilver);
  }
  {
    TCanvas& canvas = Begin(imgUsed100, true);
    Disc(canvas, 0, 0, imgUsed100->Width - 1, theme::Accent);
  }
  Begin(imgUsed, true);
  Begin(imgARS, true);
  Begin(imgHealth1, true);
  HalfRing(imgHealth1->Picture, 38, 44, 37, 27, [](double t) {
    return t < 0.5 ? Mix(kGreen, kYellow, t * 2) : Mix(kYellow, kRed, (t - 0.5) * 2);
  });
  Begin(imgHealth2, true);
  HalfRing(imgHealth2->Picture, 38, 44, 37, 27, [](double) { return kGrey; });
  Thermometer(imgTemp1, kGreen);
  Thermometer(imgTemp2, kRed);
  Thermometer(Image10, kGrey);
  for (int i = 0; i < 10; ++i) Digit(imgS[i], i);
  Begin(imgSata1, true);
  Begin(imgSata2, true);
  {
    TCanvas& canvas = Begin(imgDot, true);
    canvas.Brush.Color = theme::Accent;
    canvas.FillRect({0, 0, imgDot->Width, imgDot->Height});
  }
  {
    TCanvas& canvas = Begin(imgDash, true);
    canvas.Brush.Color = kGrey;
    canvas.FillRect({0, 0, imgDash->Width, imgDash->Height});
  }
  Switch(imgTrimOn, true, false);
  Switch(imgTrimOff, false, false);
  Switch(imgTrimOnL, true, true);
  Switch(imgTrimOffL, false, true);

  // Pages 2, 3, 5 and 6 with their action buttons.
  {
    TCanvas& canvas = PageBackground(imgStyle2);
    DriveGlyph(canvas, 40, 110, 110, 70, theme::SurfaceHigh);
    Disc(canvas, 112, 150, 46, theme::Accent);
    Write(canvas, 128, 160, "!", theme::Text, 24, true);
  }
  {
    TCanvas& canvas = PageBackground(imgStyle3);
    DriveGlyph(canvas, 40, 110, 110, 70, theme::SurfaceHigh);
    canvas.Brush.Color = theme::Accent;
    canvas.Pen.Style = psClear;
    const POINT arrow[7] = {{95, 84}, {125, 114}, {105, 114}, {105, 140}, {85, 140}, {85, 114}, {65, 114}};
    canvas.Polygon(arrow, 7);
    canvas.Pen.Style = psSolid;
  }
  {
    TCanvas& canvas = PageBackground(imgStyle5);
    (void)canvas;
  }
  {
    TCanvas& canvas = PageBackground(imgStyle6);
    Write(canvas, 62, 226, "READ", theme::TextDim, 11, true);
    Write(canvas, 211, 226, "WRITE", theme::TextDim, 11, true);
  }
  {
    TCanvas& canvas = Begin(ImgVelocacheIcon, true);
    canvas.Brush.Color = theme::Accent;
    canvas.Pen.Style = psClear;
    const POINT bolt[6] = {{38, 2}, {12, 36}, {30, 36}, {24, 62}, {52, 24}, {34, 24}};
    canvas.Polygon(bolt, 6);
    canvas.Pen.Style = psSolid;
  }
  for (TImage* button : {imgT2, imgT3, imgT5, imgT6}) ActionButton(button, false);
  for (TImage* button : {imgT2h, imgT3h, imgT5h, imgT6h}) ActionButton(button, true);

  // Page 7: the title strip over the table.
  {
    TCanvas& canvas = Begin(Image12, false, theme::Surface);
    canvas.Brush.Color = theme::Accent;
    canvas.FillRect({0, Image12->Height - 2, Image12->Width, Image12->Height});
  }

  // Drive list: icons, the three-frame button strip and the arrow.
  {
    TCanvas& canvas = Begin(Image5, true);
    DriveGlyph(canvas, 1, 3, 25, 15, theme::Accent);
  }
  {
    TCanvas& canvas = Begin(Image11, true);
    DriveGlyph(canvas, 1, 3, 25, 15, theme::Accent);
    Disc(canvas, 17, 0, 9, kGreen);
  }
  {
    TCanvas& canvas = Begin(Image6, false);
    const int frame = Image6->Width / 3;
    const TColor faces[3] = {theme::SurfaceHigh, 0xE8E2DC, theme::AccentDark};
    for (int i = 0; i < 3; ++i) {
      canvas.Brush.Color = faces[i];
      canvas.FillRect({i * frame, 0, (i + 1) * frame, Image6->Height});
    }
  }
  {
    TCanvas& canvas = Begin(Image7, true);
    canvas.Brush.Color = theme::Text;
    canvas.Pen.Style = psClear;
    const POINT arrow[3] = {{2, 1}, {18, 1}, {10, 9}};
    canvas.Polygon(arrow, 3);
    canvas.Pen.Style = psSolid;
  }

  // Tray and menu images (made once, at the system's size): the program's icon and the tick
  // of the autorun item.
  if (ImageList2.Count() > 0) return;
  TBitmap icon, tick;
  pictures::AppIcon(icon, 16);
  ImageList2.Add(icon);
  tick.SetSize(16, 16);
  tick.TransparentColor = kCut;
  TCanvas& canvas = tick.Canvas();
  canvas.Brush.Color = kCut;
  canvas.FillRect({0, 0, 16, 16});
  canvas.Pen.Color = theme::Accent;
  canvas.Pen.Width = 2;
  canvas.MoveTo(3, 8);
  canvas.LineTo(6, 12);
  canvas.LineTo(13, 3);
  ImageList2.Add(tick);

  // The tray icon with a warning badge: an amber triangle with a dark mark in the lower
  // right corner, over the program's icon.
  TBitmap warned;
  pictures::AppIcon(warned, 16);
  TCanvas& badge = warned.Canvas();
  badge.Pen.Color = 0x202020;
  badge.Pen.Width = 1;
  badge.Brush.Style = bsSolid;
  badge.Brush.Color = 0x00B4FF;  // amber
  const POINT triangle[3] = {{11, 6}, {16, 15}, {6, 15}};
  badge.Polygon(triangle, 3);
  badge.Pen.Color = 0x202020;
  badge.MoveTo(11, 9);
  badge.LineTo(11, 12);
  badge.MoveTo(11, 13);
  badge.LineTo(11, 14);
  ImageList2.Add(warned);
  RzTrayIcon1.IconIndex = kTrayIconPlain;
}
