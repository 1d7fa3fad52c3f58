// The command line's mark of the maker's drives ('*' in the scan, "makers" in the report)
// for every model the model-family rules name and a few near misses.
#include <gtest/gtest.h>

#include <string>

#include "cli/CliCommands.h"
#include "tests/ModelFamilyCases.h"

TEST(MakersDrive, MarkForEveryNamedModel) {
  for (const modelcases::ModelCase& c : modelcases::kModelCases) {
    _HARD_DRIVE drive;
    drive.Model = c.model;
    EXPECT_EQ(IsMakersDrive(drive), c.makers) << "model \"" << c.model << "\"";
  }
}
