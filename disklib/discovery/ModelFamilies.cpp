#include "disklib/discovery/ModelFamilies.h"

#include <algorithm>

namespace {

enum class Match { Begins, Contains };

// One text of a family in the model and the answers it gives. A model gets an answer when
// any row that recognises it gives it, and the first S.M.A.R.T. group other than Other.
// The rules know the families at different depths (the accelerator takes the T3A in three
// capacities only, the S.M.A.R.T. names take exact model numbers), so a family may have
// several rows; a row's "no" only means that this row does not give the answer.
struct FamilyRow {
  const char* family;
  Match match;
  const char* text;
  ModelAnswers answers;
};

constexpr bool Y = true, N = false;
constexpr SmartGroup A = SmartGroup::A, B = SmartGroup::B, O = SmartGroup::Other;
constexpr Match Begins = Match::Begins, Contains = Match::Contains;

const FamilyRow kFamilyRows[] = {
    // family    match     text                       makers status link health accel names
    // The maker's product lines.
    {"ZR",      Begins,   "QUORVAN ZR",              {Y,     N,     N,   N,     N,    O}},
    {"NV",      Begins,   "QUORVAN NV",              {Y,     N,     N,   N,     N,    O}},
    {"Halon",   Begins,   "Halon",                   {Y,     N,     N,   N,     N,    O}},
    // Families by their code anywhere in the model.
    {"T3R",     Contains, "T3R",                     {N,     Y,     Y,   Y,     Y,    O}},
    {"T3WR",    Contains, "T3WR",                    {N,     Y,     Y,   Y,     Y,    O}},
    {"T3HR",    Contains, "T3HR",                    {N,     Y,     Y,   Y,     Y,    O}},
    {"T4RD",    Contains, "T4RD",                    {N,     Y,     N,   Y,     Y,    O}},
    {"T4RH",    Contains, "T4RH",                    {N,     Y,     N,   Y,     Y,    O}},
    {"T3Max",   Contains, "T3Max",                   {N,     Y,     N,   Y,     Y,    O}},
    {"T3Max",   Contains, "T3M",                     {N,     N,     N,   Y,     N,    O}},
    {"T3N",     Contains, "T3n",                     {N,     Y,     N,   N,     Y,    O}},
    {"T3N",     Contains, "T3N",                     {N,     Y,     N,   N,     N,    O}},
    {"T3A",     Contains, "T3A",                     {N,     Y,     N,   N,     N,    O}},
    {"T3A",     Contains, "128T3A",                  {N,     Y,     N,   N,     Y,    O}},
    {"T3A",     Contains, "256T3A",                  {N,     Y,     N,   N,     Y,    O}},
    {"T3A",     Contains, "512T3A",                  {N,     Y,     N,   N,     Y,    O}},
    // Model numbers with S.M.A.R.T. names of their own.
    {"T3R",     Begins,   "QUORVAN ZR-128T3R",       {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3R",     Begins,   "QUORVAN ZR-256T3R",       {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3R",     Begins,   "QUORVAN ZR-512T3R",       {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3WR",    Begins,   "QUORVAN ZR-128T3WR",      {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3WR",    Begins,   "QUORVAN ZR-256T3WR",      {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3HR",    Begins,   "QUORVAN ZR-128T3HR-2280", {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3HR",    Begins,   "QUORVAN ZR-256T3HR-2280", {Y,     Y,     Y,   Y,     Y,    A}},
    {"T3HR",    Begins,   "QUORVAN ZR-512T3HR-2280", {Y,     Y,     Y,   Y,     Y,    A}},
    {"T4RD",    Begins,   "QUORVAN ZR-128T4RD",      {Y,     Y,     N,   Y,     Y,    B}},
    {"T4RD",    Begins,   "QUORVAN ZR-256T4RD",      {Y,     Y,     N,   Y,     Y,    B}},
    {"T4RD",    Begins,   "QUORVAN ZR-512T4RD",      {Y,     Y,     N,   Y,     Y,    B}},
    {"T4RH",    Begins,   "QUORVAN ZR-128T4RH",      {Y,     Y,     N,   Y,     Y,    B}},
    {"T4RH",    Begins,   "QUORVAN ZR-256T4RH",      {Y,     Y,     N,   Y,     Y,    B}},
    {"T4RH",    Begins,   "QUORVAN ZR-512T4RH",      {Y,     Y,     N,   Y,     Y,    B}},
};

bool Recognises(const FamilyRow& row, const std::string& model) {
  return row.match == Match::Begins ? model.rfind(row.text, 0) == 0
                                    : model.find(row.text) != std::string::npos;
}

}  // namespace

ModelAnswers AnswersForModel(const std::string& model) {
  ModelAnswers answers;
  for (const FamilyRow& row : kFamilyRows) {
    if (!Recognises(row, model)) continue;
    const ModelAnswers& given = row.answers;
    answers.makers = answers.makers || given.makers;
    answers.readsStatus = answers.readsStatus || given.readsStatus;
    answers.linkFallback = answers.linkFallback || given.linkFallback;
    answers.attributeHealth = answers.attributeHealth || given.attributeHealth;
    answers.offersAccelerator = answers.offersAccelerator || given.offersAccelerator;
    if (answers.smartGroup == SmartGroup::Other) answers.smartGroup = given.smartGroup;
  }
  return answers;
}

int RemainingLifeFromWearCount(int64_t wearCount) {
  // A 48-bit count can run far past the scale: the needle stops one whole scale past the red
  // end rather than sweep on for hours (or wrap round the int).
  return static_cast<int>((3000 - std::clamp<int64_t>(wearCount, 0, 6000)) / 30);
}
