// The window's rules that follow the model family, for every model they name and a few
// near misses.
#include <string>

#include "app/DriveList.h"
#include "app/DriveStatus.h"
#include "app/SmartTable.h"
#include "tests/ModelFamilyCases.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;

namespace {

SmartGroup GroupOf(char letter) {
  return letter == 'A' ? SmartGroup::A : letter == 'B' ? SmartGroup::B : SmartGroup::Other;
}

}  // namespace

TEST_F(AppTest, ModelRulesAnswerForEveryNamedModel) {
  apptest::UseMachine("demo");
  Start();
  for (const modelcases::ModelCase& c : modelcases::kModelCases) {
    SCOPED_TRACE(std::string("model \"") + c.model + "\"");
    _HARD_DRIVE drive;
    drive.Identify.model = c.model;
    EXPECT_EQ(form->IsSupported(drive), c.makers);
    EXPECT_EQ(HasStatusFamily(c.model), c.readsStatus);
    EXPECT_EQ(HasLinkFallbackFamily(c.model), c.linkFallback);
    EXPECT_EQ(HasAttributeHealthFamily(c.model), c.attributeHealth);
    EXPECT_EQ(OffersAccelerator(c.model, ""), c.offersAccelerator);
    EXPECT_EQ(SmartGroupOf(c.model), GroupOf(c.smartGroup));
  }
}
