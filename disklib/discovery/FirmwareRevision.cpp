#include "disklib/discovery/FirmwareRevision.h"

#include <cstring>

#include "disklib/discovery/FirmwareCustomerTables.h"

namespace {

constexpr int32_t kNoMark = 255;

bool OneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Character 1 keeps its value when it can name a class; every other character is no class.
bool HasClass(char c) { return OneOf(c, "012789ABCDEFGHJKLMNPQRSTUVWZ"); }

int32_t Decode(const std::string& text, int32_t& format) {
  format = kFirmwareNoLayout;
  if (text.size() < 3) return kNoMark;

  const std::string prefix = text.substr(0, 2);
  if (prefix == "RD" || prefix == "01" || prefix == "C0") {
    format = kFirmwarePrefix;
    if (text[2] != 'A' && text[2] != 'B') return kNoMark;
    return prefix == "RD" ? 241 : prefix == "01" ? 1 : 39;
  }

  const char cls = text[0];
  if (!HasClass(cls) || !OneOf(cls, "ABCDEFGHJKLMNPQSTUVWZ127890")) return kNoMark;

  bool viaDash = false;
  if (OneOf(cls, "ABCDEFGHJKLMNPQRSTUV127890") && text.size() >= 5) {
    format = kFirmwareTwoCharacter;
    const std::string mark = text.substr(3, 2);
    if (mark.find('-') == std::string::npos) return TwoCharacterCustomerCode(mark);
    viaDash = true;
  }
  if (!viaDash && !OneOf(cls, "ABCLMPSVWZ0")) return kNoMark;

  format = kFirmwareOneCharacter;
  int32_t code;
  if (OneOf(cls, "0ABCLSVWZ"))
    code = OneCharacterCustomerCode(text[2], 1);
  else if (OneOf(cls, "MP"))
    code = OneCharacterCustomerCode(text[2], 2);
  else
    return kNoMark;

  // Classes M and P: a special code is decided again by character 2.
  if (OneOf(cls, "MP") && ((code >= 241 && code <= 245) || code == 254)) {
    const char second = text[1];
    if (OneOf(second, "JPW")) return 8;
    if (OneOf(second, "LMN")) return 13;
    if ((second >= '0' && second <= '9') || (second >= 'A' && second <= 'Z')) return 254;
    return kNoMark;
  }
  return code;
}

}  // namespace

int32_t DecodeFirmwareRevisionText(const std::string& text, int32_t& format) {
  try {
    return Decode(text, format);
  } catch (...) {
    return kNoMark;
  }
}
