// The texts the history reads back: UTC times (--since) and the raw values' column.
#include <gtest/gtest.h>

#include "history/HistoryLocation.h"
#include "history/HistoryMeasures.h"
#include "history/UtcTime.h"

namespace {

TEST(UtcTimeTest, ReadsWhatItWritesAndRefusesTheRest) {
  EXPECT_EQ(ParseUtc("1970-01-01"), 0);
  EXPECT_EQ(ParseUtc("2024-02-29T23:59:59Z"), 1709251199);
  EXPECT_EQ(UtcText(1709251199), "2024-02-29T23:59:59Z");
  EXPECT_EQ(UtcText(*ParseUtc("2026-12-13T00:45:01Z")), "2026-12-13T00:45:01Z");
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "2026-01-01T24:00:00Z",
                          "2026-01-01T10:00:00", "+026-01-01", "2026-01-01 ", "yesterday", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseUtc(bad));
  }
}

TEST(RawFieldsTest, TextRoundTripAndDamagedParts) {
  const std::vector<RawField> fields = {{"05", 0}, {"C2", 18446744073709551615ull}, {"09", 42}};
  EXPECT_EQ(RawFieldsText(fields), "05=0;C2=18446744073709551615;09=42");
  EXPECT_EQ(ParseRawFields(RawFieldsText(fields)), fields);
  EXPECT_EQ(ParseRawFields("05=1;=3;C5;C6=x;C7=18446744073709551616;09=2;"),
            (std::vector<RawField>{{"05", 1}, {"09", 2}}));
}

TEST(HistoryLocationTest, PerUserUnlessPortableBesideAWritableProgram) {
  HistoryPlace place{"C:\\Users\\ann\\AppData\\Local", "D:\\Tools\\Kestrel", false, true};
  EXPECT_EQ(HistoryDatabasePath(place), "C:\\Users\\ann\\AppData\\Local\\Kestrel\\history.db");
  place.portable = true;
  EXPECT_EQ(HistoryDatabasePath(place), "D:\\Tools\\Kestrel\\history.db");
  place.programFolderWritable = false;
  EXPECT_EQ(HistoryDatabasePath(place), "C:\\Users\\ann\\AppData\\Local\\Kestrel\\history.db");
  place.localAppData.clear();
  EXPECT_EQ(HistoryDatabasePath(place), "");
}

}  // namespace
