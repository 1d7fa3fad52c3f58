// The window by keyboard: Tab and Shift+Tab (and the arrows) walk the drive list, the
// history's tiles, the TRIM switch, the visible tabs and the action buttons in reading order;
// Enter and Space act as a click; Esc puts the window into the tray.
#include <string>
#include <vector>

#include "tests/app/AppTest.h"

using apptest::AppTest;

namespace {

std::vector<std::string> Names(const std::vector<ui::TControl*>& controls) {
  std::vector<std::string> names;
  for (const ui::TControl* control : controls) names.push_back(control->Name);
  return names;
}

}  // namespace

TEST_F(AppTest, TabWalksTheVisibleControlsInReadingOrder) {
  apptest::UseMachine("demo");
  Start();
  // The health and temperature tiles open their history.
  const std::vector<std::string> statusPage = {
      "cboDrives", "lbHealthTile", "lbTemperatureTile", "lbTrim",  "btnTab1",
      "btnTab4",   "btnTab2",      "btnTab3",           "btnTab6", "btnTab7"};
  EXPECT_EQ(Names(form->TabOrder()), statusPage) << "the Velocache tab lies beyond the edge";

  std::vector<std::string> forward, backward;
  for (size_t i = 0; i <= statusPage.size(); ++i) {
    form->FocusNext(true);
    forward.push_back(form->FocusedControl()->Name);
  }
  for (size_t i = 0; i <= statusPage.size(); ++i) {
    form->FocusNext(false);
    backward.push_back(form->FocusedControl()->Name);
  }
  std::vector<std::string> expectedForward = statusPage;
  expectedForward.push_back("cboDrives");  // round again
  EXPECT_EQ(forward, expectedForward);
  EXPECT_EQ(backward, (std::vector<std::string>{"btnTab7", "btnTab6", "btnTab3", "btnTab2",
                                                "btnTab4", "btnTab1", "lbTrim",
                                                "lbTemperatureTile", "lbHealthTile", "cboDrives",
                                                "btnTab7"}));

  // Arrows walk the same way; the action button of a page is reached once its page shows.
  form->FocusControl(form->btnTab[1]);
  ASSERT_TRUE(form->KeyDown(VK_RIGHT));
  EXPECT_EQ(form->FocusedControl(), form->btnTab[4]);
  ASSERT_TRUE(form->KeyDown(VK_LEFT));
  EXPECT_EQ(form->FocusedControl(), form->btnTab[1]);
  form->btnTab1Click(form->btnTab[6]);
  apptest::Settle(*form);
  EXPECT_EQ(Names(form->TabOrder())[1], "lbScan");
}

TEST_F(AppTest, EnterAndSpaceClickTheFocusedControlAndEscHidesIntoTheTray) {
  apptest::UseMachine("demo");
  Start();
  form->Show();
  struct Case {
    WPARAM key;
    int tab;
  };
  for (const Case& c : {Case{VK_RETURN, 7}, Case{VK_SPACE, 2}, Case{VK_RETURN, 1}}) {
    SCOPED_TRACE(c.tab);
    form->FocusControl(form->btnTab[c.tab]);
    ASSERT_TRUE(form->KeyDown(c.key));
    EXPECT_EQ(form->currentTab, c.tab);
    EXPECT_TRUE(form->btnTab[c.tab]->Down.get());
  }
  // Space on the TRIM switch runs its click (which first tells what it is about to do).
  form->FocusControl(form->lbTrim);
  const size_t asked = dialogs.size();
  ASSERT_TRUE(form->KeyDown(VK_SPACE));
  EXPECT_GT(dialogs.size(), asked) << "the TRIM switch was clicked";

  ASSERT_TRUE(form->KeyDown(VK_ESCAPE));
  EXPECT_TRUE(form->RzTrayIcon1.AppHidden());
  EXPECT_FALSE(form->Visible());
}
