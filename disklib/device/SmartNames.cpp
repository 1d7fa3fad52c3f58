// Attribute name tables. Selector 13 (the one the window passes) and every selector
// without a table of its own use the full table; selectors 4, 5, 12, 24 and 26 name the
// attributes of older model groups, where some IDs carry other meanings.
#include <cstdint>

#include "disklib/device/SmartAttribute.h"

namespace {

struct NameRow {
  uint32_t id;
  const char* name;
};

const NameRow kFullTable[] = {
    {0x01, "Raw Read Error Rate"}, {0x03, "Spin Up Time"}, {0x04, "Start/Stop Count"},
    {0x05, "Reallocated Sector Count"}, {0x09, "Power On Hours Count"},
    {0x0A, "Spin Retry Count"}, {0x0C, "Power Cycle Count"}, {0xAA, "Grown Bad Blocks"},
    {0xAB, "Program Fail Count (Total)"}, {0xAC, "Erase Fail Count (Total)"},
    {0xAD, "Average Program/Erase Count"}, {0xAE, "Unexpected Power Loss Count"},
    {0xAF, "Program Fail Count (Worst Case)"}, {0xB0, "Erase Fail Count (Worst Case)"},
    {0xB1, "Wear Leveling Count"}, {0xB2, "Used Reserved Block Count (Worst Case)"},
    {0xB3, "Used Reserved Block Count (Total)"}, {0xB4, "UnUsed Reserved Block Count (Total)"},
    {0xB5, "Program Fail Count (Total)"}, {0xB6, "Erase Fail Count (Total)"},
    {0xB7, "SATA Interface Down Shift"}, {0xB8, "End-to-End Data Errors Corrected"},
    {0xBB, "Uncorrectable Error Count"}, {0xBC, "Command Time out"},
    {0xBD, "Maximum Erase Count"}, {0xBE, "Airflow Temperature"},
    {0xC0, "Power Off Retract Count"}, {0xC1, "Load/Unload Cycle"}, {0xC2, "HDA Temperature"},
    {0xC3, "ECC rate"}, {0xC4, "Reallocated Event Count"},
    {0xC5, "Current Pending Sector Count"}, {0xC6, "OffLine Uncorrect Error Count"},
    {0xC7, "CRC Error Count"}, {0xE1, "Host Writes"}, {0xE8, "Available Reserved Space"},
    {0xE9, "NAND GB written"}, {0xEA, "Program Fail Count"},
    {0xEB, "Available Free Blocks Count"}, {0xEC, "Bad Blocks Count"}, {0xED, "Max EC Count"},
    {0xEE, "Average EC Count"}, {0xEF, "Min EC Count"}, {0xF1, "Total LBA written"},
    {0xF2, "Total LBA read"}, {0xF3, "Average Wear Leveling Count"},
    {0xF4, "Max Erase Count"}, {0xF5, "Min Erase Count"}, {0xF6, "Average Erase Count"},
};

// Selector 4: first SATA II controllers (18 rows).
const NameRow kTable4[] = {
    {0x01, "Raw Read Error Rate"}, {0x05, "Reallocated Sector Count"},
    {0x09, "Power On Hours Count"}, {0x0C, "Power Cycle Count"},
    {0xAA, "Grown Bad Blocks"}, {0xAB, "Program Fail Count"}, {0xAC, "Erase Fail Count"},
    {0xAD, "Average Erase Count"}, {0xAE, "Unexpected Power Loss Count"},
    {0xB1, "Wear Leveling Count"}, {0xB5, "Program Fail Count"}, {0xB6, "Erase Fail Count"},
    {0xBB, "Uncorrectable Error Count"}, {0xC2, "Temperature"},
    {0xC3, "ECC rate"}, {0xC4, "Reallocated Event Count"}, {0xC7, "CRC Error Count"},
    {0xE8, "Available Reserved Space"},
};

// Selector 5: early mSATA modules (14 rows).
const NameRow kTable5[] = {
    {0x01, "Raw Read Error Rate"}, {0x05, "Reallocated Sector Count"},
    {0x09, "Power On Hours Count"}, {0x0C, "Power Cycle Count"}, {0xAA, "Grown Bad Blocks"},
    {0xAD, "Average Erase Count"}, {0xAE, "Unexpected Power Loss Count"},
    {0xBB, "Uncorrectable Error Count"}, {0xC2, "Temperature"},
    {0xC7, "CRC Error Count"}, {0xE8, "Available Reserved Space"},
    {0xF1, "Total LBA written"}, {0xF2, "Total LBA read"}, {0xE9, "NAND GB written"},
};

// Selector 12: industrial modules (12 rows).
const NameRow kTable12[] = {
    {0x01, "Raw Read Error Rate"}, {0x05, "Reallocated Sector Count"},
    {0x09, "Power On Hours Count"}, {0x0C, "Power Cycle Count"},
    {0xA7, "SSD Protect Mode"}, {0xA8, "SATA PHY Error Count"},
    {0xAD, "Average Erase Count"}, {0xAE, "Unexpected Power Loss Count"},
    {0xBB, "Uncorrectable Error Count"}, {0xC2, "Temperature"},
    {0xC7, "CRC Error Count"}, {0xF1, "Total LBA written"},
};

// Selector 24: value line (15 rows).
const NameRow kTable24[] = {
    {0x01, "Raw Read Error Rate"}, {0x05, "Reallocated Sector Count"},
    {0x09, "Power On Hours Count"}, {0x0C, "Power Cycle Count"}, {0xA9, "Remaining Life"},
    {0xAD, "Average Erase Count"}, {0xAE, "Unexpected Power Loss Count"},
    {0xB7, "SATA Interface Down Shift"}, {0xBB, "Uncorrectable Error Count"},
    {0xC2, "Temperature"}, {0xC4, "Reallocated Event Count"}, {0xC7, "CRC Error Count"},
    {0xE8, "Available Reserved Space"}, {0xF1, "Total LBA written"},
    {0xF2, "Total LBA read"},
};

// Selector 26: drives that report their garbage-collection state in E9 (21 rows).
const NameRow kTable26[] = {
    {0x01, "Raw Read Error Rate"}, {0x05, "Reallocated Sector Count"},
    {0x09, "Power On Hours Count"}, {0x0C, "Power Cycle Count"},
    {0xAA, "Grown Bad Blocks"}, {0xAB, "Program Fail Count (Total)"},
    {0xAC, "Erase Fail Count (Total)"}, {0xAD, "Average Program/Erase Count"},
    {0xAE, "Unexpected Power Loss Count"}, {0xB7, "SATA Interface Down Shift"},
    {0xBB, "Uncorrectable Error Count"}, {0xBC, "Command Time out"},
    {0xC2, "Temperature"}, {0xC4, "Reallocated Event Count"},
    {0xC7, "CRC Error Count"}, {0xE1, "Host Writes"}, {0xE8, "Available Reserved Space"},
    {0xE9, "GC status"}, {0xEB, "Available Free Blocks Count"},
    {0xF1, "Total LBA written"}, {0xF2, "Total LBA read"},
};

template <size_t N>
const char* Find(const NameRow (&table)[N], uint8_t id) {
  for (const auto& row : table)
    if (row.id == id) return row.name;
  return nullptr;
}

}  // namespace

const char* SmartAttributeName(uint8_t id, int32_t selector) {
  switch (selector) {
    case 4: return Find(kTable4, id);
    case 5: return Find(kTable5, id);
    case 12: return Find(kTable12, id);
    case 24: return Find(kTable24, id);
    case 26: return Find(kTable26, id);
    default: return Find(kFullTable, id);
  }
}
