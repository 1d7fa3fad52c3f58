// The maker's model families and what each part of the program does for them: the window's
// actions and the command line's mark, the status refresh, the accelerator, the names of the
// S.M.A.R.T. table.
#pragma once

#include <cstdint>
#include <string>

// The names of the S.M.A.R.T. table: group A and group B models have names of their own.
enum class SmartGroup { A, B, Other };

struct ModelAnswers {
  bool makers = false;             // the maker's drive: the window offers its actions for it
  bool readsStatus = false;        // capacity, space, temperature, link speed and health are read
  bool linkFallback = false;       // the link speed is taken as 6 Gb/s when it cannot be read
  bool attributeHealth = false;    // health from the wear count when the reserved space fails
  bool offersAccelerator = false;  // by the model (the product identifier may offer it too)
  SmartGroup smartGroup = SmartGroup::Other;
};

// What the rows of the family table that recognise `model` give (case as written).
ModelAnswers AnswersForModel(const std::string& model);

// Remaining life in percent from the raw wear-levelling count (attribute AD) of the families
// with attribute health (may be negative, down to -100 for a count of 6000 or more).
int RemainingLifeFromWearCount(int64_t wearCount);
