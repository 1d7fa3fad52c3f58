// UTC times as the history shows and reads them: "2026-12-13T23:45:01Z".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

std::string UtcText(int64_t utc);
// "YYYY-MM-DD" (midnight UTC) or "YYYY-MM-DDTHH:MM:SSZ"; empty when the text is neither or
// names no real day or time.
std::optional<int64_t> ParseUtc(const std::string& text);
