#include "ui/Graphics.h"

#include <map>
#include <tuple>

#include "ui/Dpi.h"
#include "ui/Utf8.h"

namespace ui {

void TFont::Assign(const TFont& other) {
  Name = other.Name.get();
  Color = other.Color.get();
  Height = other.Height.get();
  Bold = other.Bold.get();
}

HFONT TFont::Handle(int dpi) const {
  // A window uses a handful of fonts; creating them once keeps painting cheap.
  static std::map<std::tuple<std::string, int, bool, int>, HFONT> fonts;
  auto key = std::make_tuple(Name.get(), Height.get(), Bold.get(), dpi);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONTW font = {};
  font.lfHeight = -ScaleToDpi(Height < 0 ? -Height : Height, dpi);
  font.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(font.lfFaceName, Utf16(Name).c_str(), LF_FACESIZE);
  HFONT handle = CreateFontIndirectW(&font);
  fonts.emplace(key, handle);
  return handle;
}

}  // namespace ui
