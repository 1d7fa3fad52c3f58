#include "history/UtcTime.h"

#include <cstdio>

namespace {

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil), and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Whether `text` has the shape of `pattern`, where 'd' stands for any decimal digit.
bool HasShape(const std::string& text, const char* pattern) {
  const std::string shape(pattern);
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::string UtcText(int64_t utc) {
  const int64_t days = FloorDiv(utc, 86400);
  const int64_t seconds = utc - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m,
                d, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return text;
}

std::optional<int64_t> ParseUtc(const std::string& text) {
  if (!HasShape(text, "dddd-dd-dd") && !HasShape(text, "dddd-dd-ddTdd:dd:ddZ")) return std::nullopt;
  const auto number = [&](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
  const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
  const int hh = text.size() > 10 ? number(11, 2) : 0;
  const int mm = text.size() > 10 ? number(14, 2) : 0;
  const int ss = text.size() > 10 ? number(17, 2) : 0;
  if (m < 1 || m > 12 || d < 1 || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  // A day past the month's end (2026-02-30) comes back as another date.
  int64_t y2;
  unsigned m2, d2;
  CivilFromDays(days, y2, m2, d2);
  if (y2 != y || m2 != static_cast<unsigned>(m) || d2 != static_cast<unsigned>(d))
    return std::nullopt;
  return days * 86400 + hh * 3600 + mm * 60 + ss;
}
