// Every model text the model-family rules name, with near misses and foreign models, and the
// answer each rule gives for it. The window's rules and the command line's mark of the
// maker's drives are checked against the same rows.
#pragma once

namespace modelcases {

struct ModelCase {
  const char* model;
  bool makers;             // the maker's drive: the window's actions, the command line's '*'
  bool readsStatus;        // capacity, space, temperature, link speed and health are read
  bool linkFallback;       // 6 Gb/s when the link speed cannot be read
  bool attributeHealth;    // health from attribute AD when the reserved space cannot be read
  bool offersAccelerator;  // by the model alone (no additional product identifier)
  char smartGroup;         // the S.M.A.R.T. table's names: 'A', 'B' or '-' (the common ones)
};

constexpr ModelCase kModelCases[] = {
    // model                         makers status link   health accel  group
    {"QUORVAN ZR-128T3R",            true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-256T3R",            true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-512T3R",            true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-1TT3R",             true,  true,  true,  true,  true,  '-'},
    {"QUORVAN ZR-128T3R   ",         true,  true,  true,  true,  true,  'A'},  // padded
    {"QUORVAN ZR-128T3WR",           true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-256T3WR",           true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-512T3WR",           true,  true,  true,  true,  true,  '-'},
    {"QUORVAN ZR-128T3HR-2280",      true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-256T3HR-2280",      true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-512T3HR-2280",      true,  true,  true,  true,  true,  'A'},
    {"QUORVAN ZR-256T3HR",           true,  true,  true,  true,  true,  '-'},
    {"QUORVAN ZR-128T4RD",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-256T4RD",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-512T4RD",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-1TT4RD",            true,  true,  false, true,  true,  '-'},
    {"QUORVAN ZR-128T4RH",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-256T4RH",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-512T4RH",           true,  true,  false, true,  true,  'B'},
    {"QUORVAN ZR-512T3Max",          true,  true,  false, true,  true,  '-'},
    {"QUORVAN ZR-512T3MX",           true,  false, false, true,  false, '-'},
    {"QUORVAN ZR-512T3n",            true,  true,  false, false, true,  '-'},
    {"QUORVAN ZR-512T3NM",           true,  true,  false, false, false, '-'},
    {"QUORVAN ZR-128T3A",            true,  true,  false, false, true,  '-'},
    {"QUORVAN ZR-256T3A",            true,  true,  false, false, true,  '-'},
    {"QUORVAN ZR-512T3A",            true,  true,  false, false, true,  '-'},
    {"QUORVAN ZR-1TT3A",             true,  true,  false, false, false, '-'},
    {"QUORVAN ZR-128T3",             true,  false, false, false, false, '-'},
    {"QUORVAN ZR",                   true,  false, false, false, false, '-'},
    {"QUORVAN NV-1TT5",              true,  false, false, false, false, '-'},
    {"Halon 512GB",                  true,  false, false, false, false, '-'},
    // Near misses: the maker's words elsewhere than at the start, or in another case.
    {"XQUORVAN ZR-128T3R",           false, true,  true,  true,  true,  '-'},
    {" QUORVAN ZR-256T4RD",          false, true,  false, true,  true,  '-'},
    {"QUORVAN Z",                    false, false, false, false, false, '-'},
    {"quorvan zr-128t3r",            false, false, false, false, false, '-'},
    {"HALON 512GB",                  false, false, false, false, false, '-'},
    {"Brightwater BW2000 HDD",       false, false, false, false, false, '-'},
    {"",                             false, false, false, false, false, '-'},
};

}  // namespace modelcases
