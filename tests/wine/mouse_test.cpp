// Real mouse input reaches the windowless control under it: enter and leave in order, a
// click only where the button went down and up, the hand cursor, and the hint tooltip.
#include "tests/wine/UiTest.h"

#include <commctrl.h>

#include "ui/GlowButton.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace {

using namespace ui;
using uitest::ClickAt;
using uitest::FormTest;
using uitest::MoveMouse;

class MouseTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    left = Add(new TGlowButton(form.get()), "left", 20, 20);
    right = Add(new TGlowButton(form.get()), "right", 120, 20);
    page = new TPanel(form.get());
    page->Name = "page";
    page->SetBounds(20, 120, 200, 100);
    Track(page);
    onPage = Add(new TGlowButton(page), "onPage", 10, 10);
    // A label lying over the right half of `right`: it is on top there.
    cover = new TLabel(form.get());
    cover->Name = "cover";
    cover->SetBounds(160, 20, 45, 50);
    Track(cover);
    ShowForm();
  }

  TControl* Add(TControl* control, const char* name, int x, int y) {
    control->Name = name;
    control->Left = x;
    control->Top = y;
    Track(control);
    return control;
  }

  void Track(TControl* control) {
    control->OnMouseEnter = [this](TObject* s) { Log("enter", s); };
    control->OnMouseLeave = [this](TObject* s) { Log("leave", s); };
    control->OnClick = [this](TObject* s) { Log("click", s); };
  }

  void Log(const char* what, TObject* sender) {
    events.push_back(std::string(what) + " " + static_cast<TControl*>(sender)->Name);
  }

  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }

  using Events = std::vector<std::string>;
  TControl *left, *right, *onPage;
  TPanel* page;
  TLabel* cover;
  Events events;
};

TEST_F(MouseTest, EnterAndLeaveFollowTheMouseAcrossControls) {
  HWND window = form->Handle();
  MoveMouse(window, 40, 40);
  EXPECT_EQ(Take(), Events({"enter left"}));
  MoveMouse(window, 50, 45);
  EXPECT_EQ(Take(), Events{}) << "moving inside a control is no new enter";
  MoveMouse(window, 130, 40);
  EXPECT_EQ(Take(), Events({"leave left", "enter right"}));
  MoveMouse(window, 170, 40);
  EXPECT_EQ(Take(), Events({"leave right", "enter cover"}));
  MoveMouse(window, 40, 140);  // a button on a panel: the innermost control gets the mouse
  EXPECT_EQ(Take(), Events({"leave cover", "enter onPage"}));
  MoveMouse(window, 200, 200);
  EXPECT_EQ(Take(), Events({"leave onPage", "enter page"}));
  MoveMouse(GetDesktopWindow(), 2, 2);  // out of the window
  EXPECT_TRUE(uitest::PumpUntil([this] { return !events.empty(); }));
  EXPECT_EQ(Take(), Events({"leave page"}));
}

TEST_F(MouseTest, ClickReachesTheTopmostEnabledControlUnderTheMouse) {
  HWND window = form->Handle();
  struct Case {
    const char* what;
    int x, y;
    const char* clicked;
  } cases[] = {
      {"uncovered part of a button", 130, 40, "click right"},
      {"covered part goes to the control on top", 180, 40, "click cover"},
      {"button on a panel", 40, 140, "click onPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Take();
    ClickAt(window, c.x, c.y);
    Events got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), c.clicked), 1);
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& e) { return e.rfind("click", 0) == 0; }),
              1);
  }

  onPage->Enabled = false;  // a disabled control lets its container have the click
  Take();
  ClickAt(window, 40, 140);
  Events got = Take();
  EXPECT_EQ(std::count(got.begin(), got.end(), "click page"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "click onPage"), 0);
}

TEST_F(MouseTest, ReleasingOverAnotherControlIsNoClick) {
  HWND window = form->Handle();
  uitest::Press(window, 40, 40);
  EXPECT_TRUE(left->IsPressed());
  MoveMouse(window, 130, 40);
  uitest::Release(window, 130, 40);
  Events got = Take();
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const std::string& e) { return e.rfind("click", 0) == 0; }),
            0);
  EXPECT_FALSE(left->IsPressed());
}

TEST_F(MouseTest, HandCursorOverAControlThatAsksForIt) {
  HWND window = form->Handle();
  MoveMouse(window, 40, 40);  // glow buttons ask for the hand
  EXPECT_TRUE(uitest::PumpUntil([] { return GetCursor() == LoadCursor(nullptr, IDC_HAND); }));
  MoveMouse(window, 300, 250);
  EXPECT_TRUE(uitest::PumpUntil([] { return GetCursor() != LoadCursor(nullptr, IDC_HAND); }));
}

TEST_F(MouseTest, HintShowsAfterHoveringAndHidesOnLeaving) {
  HWND window = form->Handle();
  HWND tip = form->HintWindow();
  right->Hint = "SATA SPEED";
  form->HintPause = 100;
  MoveMouse(window, 130, 40);
  ASSERT_TRUE(uitest::PumpUntil([tip] { return IsWindowVisible(tip) != FALSE; }));
  char text[80] = {};
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = window;
  tool.uId = 1;
  tool.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, "SATA SPEED");

  MoveMouse(window, 40, 40);  // a control without a hint
  EXPECT_TRUE(uitest::PumpUntil([tip] { return !IsWindowVisible(tip); }));
  uitest::Pump(300);
  EXPECT_FALSE(IsWindowVisible(tip)) << "no hint for a control without one";
}

}  // namespace
