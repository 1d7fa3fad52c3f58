// Customer codes of the firmware-revision marks. Codes below 241 name a customer; 241 to
// 245 and 254 are special marks that the class M and P revisions refine; 255 is "no mark".
#include "disklib/discovery/FirmwareCustomerTables.h"

#include <cstring>

namespace {

struct TwoCharacterRow {
  const char* mark;
  int32_t code;
};

const TwoCharacterRow kTwoCharacterMarks[] = {
    {"RD", 241}, {"DQ", 241}, {"BG", 69}, {"01", 1},  {"02", 13}, {"03", 13}, {"04", 13},
    {"05", 13},  {"06", 13},  {"07", 13}, {"08", 13}, {"11", 5},  {"12", 4},  {"14", 30},
    {"15", 11},  {"16", 16},  {"17", 31}, {"18", 2},  {"19", 25}, {"20", 24}, {"21", 22},
    {"22", 12},  {"23", 10},  {"24", 32}, {"25", 19}, {"26", 20}, {"27", 21}, {"28", 7},
    {"29", 8},   {"30", 33},  {"31", 34}, {"32", 35}, {"33", 27}, {"34", 23}, {"35", 52},
    {"36", 52},  {"37", 37},  {"38", 40}, {"39", 41}, {"40", 42}, {"41", 5},  {"42", 44},
    {"43", 38},  {"44", 45},  {"45", 46}, {"46", 26}, {"47", 47}, {"48", 48}, {"49", 56},
    {"50", 16},  {"52", 12},  {"53", 71}, {"54", 51}, {"55", 57}, {"60", 58}, {"61", 60},
    {"62", 61},  {"63", 62},  {"64", 63}, {"65", 64}, {"66", 64}, {"67", 64}, {"68", 2},
    {"69", 65},  {"70", 7},   {"71", 66}, {"72", 67}, {"73", 68}, {"74", 70}, {"75", 72},
    {"77", 73},  {"CV", 39},  {"LG", 25}, {"SP", 53}, {"SS", 54}, {"SV", 241},
};

// Character 3: code in table 1, code in table 2.
struct OneCharacterRow {
  char mark;
  int32_t table1;
  int32_t table2;
};

const OneCharacterRow kOneCharacterMarks[] = {
    {'0', 30, 254},  {'1', 17, 254},  {'2', 19, 18},   {'3', 20, 254},  {'4', 21, 254},
    {'5', 47, 47},   {'6', 34, 254},  {'7', 28, 254},  {'8', 29, 254},  {'9', 22, 254},
    {'A', 1, 1},     {'B', 2, 2},     {'C', 4, 3},     {'D', 5, 5},     {'E', 31, 6},
    {'F', 7, 254},   {'G', 8, 8},     {'H', 23, 9},    {'I', 254, 254}, {'J', 24, 244},
    {'K', 25, 254},  {'L', 10, 10},   {'M', 11, 11},   {'N', 12, 12},   {'O', 254, 254},
    {'P', 13, 13},   {'Q', 38, 254},  {'R', 26, 14},   {'S', 16, 15},   {'T', 241, 241},
    {'U', 245, 245}, {'V', 242, 242}, {'W', 27, 254},  {'X', 50, 243},  {'Y', 55, 254},
    {'Z', 49, 49},
};

}  // namespace

int32_t TwoCharacterCustomerCode(const std::string& mark) {
  for (const auto& row : kTwoCharacterMarks)
    if (mark == row.mark) return row.code;
  return 255;
}

int32_t OneCharacterCustomerCode(char mark, int table) {
  for (const auto& row : kOneCharacterMarks)
    if (row.mark == mark) return table == 1 ? row.table1 : row.table2;
  return 255;
}
