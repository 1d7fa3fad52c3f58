// Every picture of the window, drawn by code in the look of the control layer: the window
// and page backgrounds with their tiles, the gauges, digits, switches, action buttons and
// the drive-list pictures. Transparent pictures use the layer's cut-out colour.
#include <cmath>
#include <initializer_list>
#include <utility>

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

// A shape filled in one colour without an outline.
template <size_t N>
void Shape(TCanvas& canvas, const POINT (&points)[N], TColor colour) {
  canvas.Brush.Color = colour;
  canvas.Pen.Style = psClear;
  canvas.Polygon(points, static_cast<int>(N));
  canvas.Pen.Style = psSolid;
}

// A picture of one colour, edge to edge.
void Filled(TImage* image, TColor colour) {
  TCanvas& canvas = Begin(image, true);
  canvas.Brush.Color = colour;
  canvas.FillRect({0, 0, image->Width, image->Height});
}

// Words drawn into a picture, dim and bold, as the tiles' captions are.
struct Caption {
  int x, y;
  const char* text;
  int height;
};

void WriteCaptions(TCanvas& canvas, std::initializer_list<Caption> captions) {
  for (const Caption& caption : captions)
    Write(canvas, caption.x, caption.y, caption.text, theme::TextDim, caption.height, true);
}

// The window: rounded, a title band with the icon and the resting close/minimise glyphs;
// its outline becomes the window's.
void WindowFace(TForm& form) {
  form.Picture.SetSize(540, 390, form.Dpi());
  form.Picture.TransparentColor = kCut;
  TCanvas& canvas = form.Picture.Canvas();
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
  pictures::AppIcon(icon, 22, form.Dpi());
  icon.Transparent = true;
  canvas.Draw(12, 7, icon);
  pictures::CloseGlyph(close, false, form.Dpi());
  pictures::MinimiseGlyph(mini, false, form.Dpi());
  close.Transparent = mini.Transparent = true;
  canvas.Draw(514, 10, close);
  canvas.Draw(492, 10, mini);
  form.ShapeFromPicture();
}

// The drive-status page: seven tiles, the legend of the space figures and the grey disc
// the used-space picture is drawn over.
void StatusTiles(TImage* image) {
  static const RECT kTiles[] = {{6, 48, 256, 120},   {262, 48, 517, 120}, {6, 126, 176, 290},
                                {182, 126, 346, 206}, {352, 126, 517, 206}, {182, 212, 346, 290},
                                {352, 212, 517, 290}};
  struct Legend {
    RECT mark;
    TColor colour;
  };
  static const Legend kLegend[] = {{{274, 64, 284, 74}, kSilver},
                                   {{274, 92, 284, 102}, theme::Accent}};
  TCanvas& canvas = Begin(image, false);
  for (const RECT& tile : kTiles) Tile(canvas, tile.left, tile.top, tile.right, tile.bottom);
  for (const Legend& legend : kLegend) {
    canvas.Brush.Color = legend.colour;
    canvas.FillRect(legend.mark);
  }
  WriteCaptions(canvas, {{202, 86, "GB", 16}, {290, 60, "FREE", 12}, {290, 88, "USED", 12},
                         {16, 132, "SPACE", 11}});
  Disc(canvas, 26, 150, 129, kSilver);
}

// The pages with one action button, each with its illustration.
void ActionPages(TImage* format, TImage* update, TImage* accelerator, TImage* scan) {
  static const POINT kArrow[] = {{95, 84},   {125, 114}, {105, 114}, {105, 140},
                                 {85, 140},  {85, 114},  {65, 114}};
  TCanvas& formatPage = PageBackground(format);
  DriveGlyph(formatPage, 40, 110, 110, 70, theme::SurfaceHigh);
  Disc(formatPage, 112, 150, 46, theme::Accent);
  Write(formatPage, 128, 160, "!", theme::Text, 24, true);
  TCanvas& updatePage = PageBackground(update);
  DriveGlyph(updatePage, 40, 110, 110, 70, theme::SurfaceHigh);
  Shape(updatePage, kArrow, theme::Accent);
  PageBackground(accelerator);
  WriteCaptions(PageBackground(scan), {{62, 226, "READ", 11}, {211, 226, "WRITE", 11}});
}

// The tray's and the menu's pictures, made once at the system's size: the program's icon,
// the tick of the autorun item, and the icon with a warning badge (an amber triangle with a
// dark mark in the lower right corner).
void TrayPictures(TImageList& list) {
  TBitmap icon, tick, warned;
  pictures::AppIcon(icon, 16);
  list.Add(icon);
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
  list.Add(tick);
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
  list.Add(warned);
}

}  // namespace

void TfrmMainForm::DrawPictures() {
  WindowFace(*this);
  pictures::CloseGlyph(imgClose->Picture, true, Dpi());
  imgClose->Transparent = true;
  pictures::MinimiseGlyph(imgMini->Picture, true, Dpi());
  imgMini->Transparent = true;

  // Page 1. The used-space disc, the life ring and the link digits are drawn at each refresh
  // into pictures that start empty.
  StatusTiles(imgStyle1);
  Disc(Begin(imgUsed100, true), 0, 0, imgUsed100->Width - 1, theme::Accent);
  for (TImage* image : {imgUsed, imgARS, imgSata1, imgSata2}) Begin(image, true);
  Begin(imgHealth1, true);
  HalfRing(imgHealth1->Picture, 38, 44, 37, 27, [](double t) {
    return t < 0.5 ? Mix(kGreen, kYellow, t * 2) : Mix(kYellow, kRed, (t - 0.5) * 2);
  });
  Begin(imgHealth2, true);
  HalfRing(imgHealth2->Picture, 38, 44, 37, 27, [](double) { return kGrey; });
  const std::pair<TImage*, TColor> thermometers[] = {
      {imgTemp1, kGreen}, {imgTemp2, kRed}, {Image10, kGrey}};
  for (const auto& [image, colour] : thermometers) Thermometer(image, colour);
  for (int i = 0; i < 10; ++i) Digit(imgS[i], i);
  Filled(imgDot, theme::Accent);
  Filled(imgDash, kGrey);
  struct SwitchFace {
    TImage* image;
    bool on, lit;
  };
  const SwitchFace switches[] = {{imgTrimOn, true, false}, {imgTrimOff, false, false},
                                 {imgTrimOnL, true, true}, {imgTrimOffL, false, true}};
  for (const SwitchFace& face : switches) Switch(face.image, face.on, face.lit);

  // Pages 2, 3, 5 and 6 with their action buttons, resting and lit.
  ActionPages(imgStyle2, imgStyle3, imgStyle5, imgStyle6);
  static const POINT kBolt[] = {{38, 2}, {12, 36}, {30, 36}, {24, 62}, {52, 24}, {34, 24}};
  Shape(Begin(ImgVelocacheIcon, true), kBolt, theme::Accent);
  for (TImage* button : {imgT2, imgT3, imgT5, imgT6}) ActionButton(button, false);
  for (TImage* button : {imgT2h, imgT3h, imgT5h, imgT6h}) ActionButton(button, true);

  // Page 7: the title strip over the table.
  TCanvas& strip = Begin(Image12, false, theme::Surface);
  strip.Brush.Color = theme::Accent;
  strip.FillRect({0, Image12->Height - 2, Image12->Width, Image12->Height});

  // Drive list: the icons (the maker's drive with its green mark), the three-frame button
  // strip and the arrow.
  DriveGlyph(Begin(Image5, true), 1, 3, 25, 15, theme::Accent);
  TCanvas& marked = Begin(Image11, true);
  DriveGlyph(marked, 1, 3, 25, 15, theme::Accent);
  Disc(marked, 17, 0, 9, kGreen);
  TCanvas& strip3 = Begin(Image6, false);
  const int frame = Image6->Width / 3;
  const TColor faces[3] = {theme::SurfaceHigh, 0xE8E2DC, theme::AccentDark};
  for (int i = 0; i < 3; ++i) {
    strip3.Brush.Color = faces[i];
    strip3.FillRect({i * frame, 0, (i + 1) * frame, Image6->Height});
  }
  static const POINT kListArrow[] = {{2, 1}, {18, 1}, {10, 9}};
  Shape(Begin(Image7, true), kListArrow, theme::Text);

  if (ImageList2.Count() > 0) return;
  TrayPictures(ImageList2);
  RzTrayIcon1.IconIndex = kTrayIconPlain;
}
