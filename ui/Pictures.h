// Pictures of the layer, drawn by code in the window's look: the window outline, the close
// and minimise glyphs and the program's icon.
#pragma once

#include "ui/Bitmap.h"

namespace ui::pictures {

// Pixels of this colour are cut out of shaped windows and icons.
constexpr TColor Cutout = 0xFF00FF;

// Each is drawn at `dpi`, the DPI of the form that shows it.
// The window's background: dark, a thin edge and rounded corners cut with Cutout.
void WindowShape(TBitmap& picture, int width, int height, int radius, int dpi = 96);
// A cross or a bar, 16 x 17, in `colour` on Cutout; `hot` adds the accent-coloured disc.
void CloseGlyph(TBitmap& picture, bool hot, int dpi = 96);
void MinimiseGlyph(TBitmap& picture, bool hot, int dpi = 96);
// The program's icon: an accent disc with a white K.
void AppIcon(TBitmap& picture, int size, int dpi = 96);

}  // namespace ui::pictures
