// What a screen reader learns from the window through oleacc: AccessibleObjectFromWindow on
// the form's client gives its windowless controls that take focus, each named by the caption
// it shows, with a fitting role and state; their default action is their click.
#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/app/AppTest.h"
#include "ui/Utf8.h"

using apptest::AppTest;

namespace {

struct Child {
  std::string name;
  long role;
  long state;
};

VARIANT ChildId(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::vector<Child> ChildrenOf(IAccessible* client) {
  std::vector<Child> children;
  long count = 0;
  if (FAILED(client->get_accChildCount(&count))) return children;
  for (long id = 1; id <= count; ++id) {
    Child child{"", 0, 0};
    BSTR name = nullptr;
    if (client->get_accName(ChildId(id), &name) == S_OK && name) {
      child.name = ui::Utf8(name);
      SysFreeString(name);
    }
    VARIANT role, state;
    if (client->get_accRole(ChildId(id), &role) == S_OK && role.vt == VT_I4) child.role = role.lVal;
    if (client->get_accState(ChildId(id), &state) == S_OK && state.vt == VT_I4)
      child.state = state.lVal;
    children.push_back(child);
  }
  return children;
}

class AccessibilityTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    if (client) client->Release();
    AppTest::TearDown();
    CoUninitialize();
  }
  IAccessible* client = nullptr;
};

}  // namespace

TEST_F(AccessibilityTest, ControlsAreNamedByTheirCaptionsWithFittingRoles) {
  apptest::UseMachine("demo");
  Start();
  form->Show();
  ASSERT_EQ(AccessibleObjectFromWindow(form->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&client)),
            S_OK);
  ASSERT_NE(client, nullptr);

  // The status page: the health and temperature tiles (which open their history), the TRIM
  // switch (on in the demo) and the six visible tabs.
  std::vector<Child> children = ChildrenOf(client);
  ASSERT_EQ(children.size(), 9u);
  EXPECT_EQ(children[0].name, form->Text(143));
  EXPECT_EQ(children[1].name, form->Text(142));
  EXPECT_EQ(children[0].role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(children[2].name, "TRIM");
  EXPECT_EQ(children[2].role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_TRUE(children[2].state & STATE_SYSTEM_CHECKED);
  const char* tabs[] = {"DRIVE\n STATUS", "Kestrel\n  INFO", "SECURE\n FORMAT", "FW\n     UPDATE",
                        "DIAGNOSTIC\n SCAN", "SMART\n DETAILS"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(children[3 + i].name, tabs[i]);
    EXPECT_EQ(children[3 + i].role, ROLE_SYSTEM_PAGETAB);
  }

  // The focus the keyboard moved is the focus the reader is told.
  form->FocusControl(form->btnTab[2]);
  children = ChildrenOf(client);
  EXPECT_TRUE(children[5].state & STATE_SYSTEM_FOCUSED);
  EXPECT_FALSE(children[3].state & STATE_SYSTEM_FOCUSED);

  // The default action clicks: the secure-format tab opens, and its action button is named
  // by the caption drawn over it.
  ASSERT_EQ(client->accDoDefaultAction(ChildId(6)), S_OK);
  EXPECT_EQ(form->currentTab, 2);
  children = ChildrenOf(client);
  ASSERT_EQ(children.size(), 7u);
  EXPECT_EQ(children[0].name, form->Text(14));
  EXPECT_EQ(children[0].role, ROLE_SYSTEM_PUSHBUTTON);
}

// The history page's graph is a chart named by the value it shows, and its value is what it
// says: here, that there is no history yet.
TEST_F(AccessibilityTest, HistoryGraphTellsItsNameAndValue) {
  apptest::UseMachine("demo");
  Start();
  form->historyPage.databasePath = "C:\\no such folder\\history.db";
  form->Show();
  // The first activation shows the status page: the history page is opened after it.
  apptest::PumpUntil([&] { return !form->notYetActivated; }, 3000);
  form->OpenHistory(HistoryGraph::Life);
  ASSERT_TRUE(apptest::Settle(*form));
  ASSERT_EQ(AccessibleObjectFromWindow(form->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&client)),
            S_OK);
  long chart = 0;
  const std::vector<Child> children = ChildrenOf(client);
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].role == ROLE_SYSTEM_CHART) chart = static_cast<long>(i + 1);
  ASSERT_NE(chart, 0) << "no chart among the page's controls";
  EXPECT_EQ(children[chart - 1].name, form->Text(132));
  BSTR value = nullptr;
  ASSERT_EQ(client->get_accValue(ChildId(chart), &value), S_OK);
  EXPECT_EQ(ui::Utf8(value), form->Text(139));
  SysFreeString(value);
  // A control without a value has none to tell.
  EXPECT_EQ(client->get_accValue(ChildId(1), &value), S_FALSE);
}
