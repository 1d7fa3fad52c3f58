// Customer marks of firmware revisions: the worked examples, the edge cases and a case of
// every row family of the two-character and one-character tables.
#include <gtest/gtest.h>

#include "disklib/discovery/FirmwareCustomerTables.h"
#include "disklib/discovery/FirmwareRevision.h"

namespace {

// One decode case: the revision text, the expected customer code, the layout number written
// through the out-parameter, and the reason shown in the failure trace.
struct RevisionCase {
  const char* text;
  int32_t code;
  int32_t format;
  const char* why;
};

// Throughout, 255 means no customer mark. Layout 0 means none applied (empty, too short or no
// class), 1 the one-character layout, 2 the two-character layout and 3 the prefix layout.
const RevisionCase kCases[] = {
    // Worked examples.
    {"RDA1", 241, 3, "prefix RD with A"},
    {"RDC1", 255, 3, "prefix RD without A or B"},
    {"1.02", 255, 0, "class 1, short, fails the one-character gate"},
    {"A1B2", 2, 1, "class A, short, table 1 B"},
    {"D0011", 5, 2, "two-character mark 11"},
    {"MJT0", 8, 1, "class M, table 2 T is 241, J refines to 8"},
    // Edge cases.
    {"", 255, 0, "empty"},
    {"A1", 255, 0, "two characters"},
    {"R0A12", 255, 0, "class R passes the map, not the class gate"},
    {"A01-2", 17, 1, "dash in the mark: character 3 in table 1"},
    {"D01-2", 255, 1, "dash in the mark with a class outside both tables"},
    {"W1234", 19, 1, "class W skips the two-character layout"},
    // Prefix layout rows.
    {"01B7", 1, 3, "prefix 01"},
    {"C0A9", 39, 3, "prefix C0"},
    {"C0Z9", 255, 3, "prefix C0 without A or B"},
    // Characters without a class.
    {"3ABCD", 255, 0, "digit 3 has no class"},
    {"IABCD", 255, 0, "letter I has no class"},
    {"aABCD", 255, 0, "lower case has no class"},
    {"-ABCD", 255, 0, "punctuation has no class"},
    // Two-character rows: letter marks, the 02-08 range, single rows, shared codes, gaps.
    {"B00RD", 241, 2, "mark RD"},
    {"B00DQ", 241, 2, "mark DQ"},
    {"B00BG", 69, 2, "mark BG"},
    {"B0001", 1, 2, "mark 01"},
    {"H0002", 13, 2, "start of 02-08"},
    {"H0008", 13, 2, "end of 02-08"},
    {"K0009", 255, 2, "09 is not in the table"},
    {"K0010", 255, 2, "10 is not in the table"},
    {"K0013", 255, 2, "13 is not in the table"},
    {"20014", 30, 2, "class 2, mark 14"},
    {"70035", 52, 2, "mark 35"},
    {"80036", 52, 2, "mark 36 shares 35's code"},
    {"90041", 5, 2, "mark 41 shares 11's code"},
    {"00050", 16, 2, "class 0, mark 50"},
    {"N0051", 255, 2, "51 is not in the table"},
    {"Q0053", 71, 2, "mark 53"},
    {"U0056", 255, 2, "56 is not in the table"},
    {"V0060", 58, 2, "mark 60"},
    {"T0065", 64, 2, "start of 65-67"},
    {"T0067", 64, 2, "end of 65-67"},
    {"S0068", 2, 2, "mark 68"},
    {"P0076", 255, 2, "76 is not in the table"},
    {"L0077", 73, 2, "last mark"},
    {"E00CV", 39, 2, "mark CV"},
    {"F00LG", 25, 2, "mark LG"},
    {"G00SP", 53, 2, "mark SP"},
    {"J00SS", 54, 2, "mark SS"},
    {"C10SV", 241, 2, "mark SV"},
    {"Z0014", 30, 1, "class Z takes the one-character layout even when long"},
    // One-character layout, table 1 (classes 0, A, B, C, L, S, V, W, Z).
    {"0A0", 30, 1, "class 0, character 0"},
    {"B09", 22, 1, "class B, digit 9"},
    {"C1H", 23, 1, "class C, H"},
    {"L0Q", 38, 1, "class L, Q"},
    {"S0X", 50, 1, "class S, X"},
    {"V0Y", 55, 1, "class V, Y"},
    {"Z0Z", 49, 1, "class Z, Z"},
    {"W0T", 241, 1, "table 1 T is special but class W is not refined"},
    {"A0a", 255, 1, "lower-case mark"},
    // One-character gate: short texts of classes outside it.
    {"D12", 255, 0, "class D, short"},
    {"7AB", 255, 0, "class 7, short"},
    // Table 2 (classes M and P) with the refinement of character 2.
    {"M0A", 1, 1, "table 2 A, not special"},
    {"P0C", 3, 1, "table 2 differs from table 1 for C"},
    {"P0R", 14, 1, "table 2 R"},
    {"MPV0", 8, 1, "V is special, P refines to 8"},
    {"MWX0", 8, 1, "X is special, W refines to 8"},
    {"PLU0", 13, 1, "U is special, L refines to 13"},
    {"MN00", 13, 1, "0 gives 254 in table 2, N refines to 13"},
    {"M5J0", 254, 1, "J gives 244, a digit keeps 254"},
    {"PQ1", 254, 1, "any other capital keeps 254"},
    {"P-T0", 255, 1, "punctuation in character 2 gives 255"},
    {"PaT0", 255, 1, "lower case in character 2 gives 255"},
};

TEST(FirmwareRevision, DecodesEveryLayoutAndRowFamily) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.why);
    // Starts at -1 so a decoder that never writes the layout fails the check even for layout 0
    // cases.
    int32_t format = -1;
    EXPECT_EQ(DecodeFirmwareRevisionText(c.text, format), c.code);
    EXPECT_EQ(format, c.format);
  }
}

// Every digit and capital maps to a real code in both tables. A non-alphanumeric such as '-' gives
// 255 in table 1.
TEST(FirmwareRevision, OneCharacterTablesCoverEveryDigitAndCapital) {
  const std::string marks = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char mark : marks) {
    SCOPED_TRACE(std::string(1, mark));
    EXPECT_NE(OneCharacterCustomerCode(mark, 1), 255);
    EXPECT_NE(OneCharacterCustomerCode(mark, 2), 255);
  }
  EXPECT_EQ(OneCharacterCustomerCode('-', 1), 255);
}

TEST(FirmwareRevision, CustomerNamesAreNumberedOneTo68) {
  // The first 68 name entries hold codes 1 to 68 in order with no gap: entry i holds code i + 1.
  for (int i = 0; i < 68; ++i) EXPECT_EQ(kCustomerNames[i].code, i + 1);
}

}  // namespace
