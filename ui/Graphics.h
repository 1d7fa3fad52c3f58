// Font, pen and brush: the drawing attributes a canvas and a control carry.
#pragma once

#include <string>

#include "ui/Property.h"
#include "ui/Theme.h"
#include "ui/Types.h"

namespace ui {

class TFont {
 public:
  explicit TFont(ChangeSink* owner = nullptr)
      : Name(owner, theme::FontName), Color(owner, theme::Text),
        Height(owner, theme::FontHeight), Bold(owner, false) {}
  void Assign(const TFont& other);
  // A shared GDI font for these attributes at a screen's DPI; the layer keeps it for the life
  // of the process.
  HFONT Handle(int dpi = 96) const;

  Property<std::string> Name;
  Property<TColor> Color;
  Property<int> Height;  // character height in logical pixels
  Property<bool> Bold;
};

enum TPenStyle { psSolid, psDash, psDot, psClear };
struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

}  // namespace ui
