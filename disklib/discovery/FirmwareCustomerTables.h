// The customer marks of the maker's firmware revisions: one or two characters at fixed
// positions that name the customer (OEM brand) the firmware was built for.
#pragma once

#include <cstdint>
#include <string>

// Code of a two-character mark (characters 4 and 5 of the revision); 255 when unknown.
int32_t TwoCharacterCustomerCode(const std::string& mark);
// Code of a one-character mark (character 3) in table 1 (classes 0, A, B, C, L, S, V, W, Z)
// or table 2 (classes M and P); 255 when unknown.
int32_t OneCharacterCustomerCode(char mark, int table);

// The names behind customer codes 1 to 68. Kept for support; nothing in the program reads
// them.
struct CustomerNameRow {
  int32_t code;
  char brand[32];
  char product[32];
};
extern const CustomerNameRow kCustomerNames[68];
