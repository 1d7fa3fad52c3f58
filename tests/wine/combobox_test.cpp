// The owner-drawn combobox's window procedure can be replaced by a painter, which then sees
// WM_DRAWITEM, WM_COMMAND and the mouse enter/leave notifications, and be restored.
#include <functional>

#include "tests/wine/UiTest.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ScrollBox.h"

namespace {

using namespace ui;
using uitest::FormTest;

class ComboBoxTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    combo = new TComboBox(form.get(), 32);
    combo->SetBounds(10, 10, 300, 38);
    for (const char* item : {"Drive one [C:D:]", "Drive two", "Foreign drive"}) {
      combo->AddItem(item);
    }
    combo->SetItemIndex(0);
    combo->OnChange = [this](TObject*) { ++changes; };
    ShowForm();
  }

  // Installs a painter-like procedure that records what it sees and passes everything on.
  void ReplaceProcedure() {
    oldProc = combo->WindowProc;
    combo->WindowProc = [this](TMessage& message) {
      seen.push_back(message.Msg);
      if (message.Msg == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        drawnItems.push_back(static_cast<int>(item->itemID));
      }
      if (message.Msg == WM_COMMAND) commands.push_back(HIWORD(message.WParam));
      oldProc(message);
    };
  }

  bool Saw(UINT msg) const { return std::find(seen.begin(), seen.end(), msg) != seen.end(); }

  TComboBox* combo;
  TWndMethod oldProc;
  std::vector<UINT> seen;
  std::vector<int> drawnItems;
  std::vector<int> commands;
  int changes = 0;
};

TEST_F(ComboBoxTest, ReplacedProcedureSeesDrawingAndTheMouse) {
  ReplaceProcedure();
  InvalidateRect(combo->Handle(), nullptr, TRUE);
  ASSERT_TRUE(uitest::PumpUntil([this] { return Saw(WM_DRAWITEM); }));
  EXPECT_EQ(drawnItems.front(), 0) << "the closed box draws the selected item";

  uitest::MoveMouse(form->Handle(), 150, 28);
  EXPECT_TRUE(uitest::PumpUntil([this] { return Saw(CM_MOUSEENTER); }));
  EXPECT_TRUE(combo->MouseInControl());
  uitest::MoveMouse(form->Handle(), 350, 200);
  EXPECT_TRUE(uitest::PumpUntil([this] { return Saw(CM_MOUSELEAVE); }));
  EXPECT_FALSE(combo->MouseInControl()) << "the old procedure still ran for the leave";
}

// A new font or face leaves the closed box as high as it was: the box measures its field
// again for a font, and the drive list came out cut short with a CJK face.
TEST_F(ComboBoxTest, NewFontKeepsTheClosedBoxAsHighAsItWas) {
  auto closedHeight = [this] {
    RECT box;
    GetWindowRect(combo->Handle(), &box);
    return box.bottom - box.top;
  };
  const int before = closedHeight();
  const LRESULT items = SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0);
  ASSERT_EQ(before, 38);
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"a smaller font", [this] { combo->Font.Height = 11; }},
      {"a larger font", [this] { combo->Font.Height = 20; }},
      {"another face", [this] { combo->Font.Name = "Microsoft YaHei"; }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.apply();
    EXPECT_EQ(closedHeight(), before);
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), items);
  }
}

TEST_F(ComboBoxTest, SelectionByKeyboardArrivesAsCommandAndChange) {
  ReplaceProcedure();
  combo->SetFocus();
  uitest::PressKey(VK_DOWN);
  ASSERT_TRUE(uitest::PumpUntil([this] { return changes == 1; }));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_NE(std::find(commands.begin(), commands.end(), CBN_SELCHANGE), commands.end());
  EXPECT_EQ(combo->Item(1), "Drive two");
}

// In the open list the keys only point at items: the choice is one change, made when the list
// closes on an item (Enter), or when it closes elsewhere than it opened (Esc after moving).
TEST_F(ComboBoxTest, MovesInTheOpenListAreOneChoiceWhenItCloses) {
  for (const UINT closeKey : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_ESCAPE)}) {
    SCOPED_TRACE(closeKey == VK_RETURN ? "Enter" : "Esc");
    combo->SetItemIndex(0);
    changes = 0;
    combo->SetFocus();
    SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(uitest::PumpUntil(
        [this] { return SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    uitest::PressKey(VK_DOWN);
    uitest::PressKey(VK_DOWN);
    uitest::PumpUntil([this] { return combo->ItemIndex() == 2; }, 2000);
    uitest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(changes, 0) << "a move in the open list acted as a choice";
    uitest::PressKey(closeKey);
    ASSERT_TRUE(uitest::PumpUntil(
        [this] { return SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0) == 0; }));
    uitest::PumpUntil([this] { return changes > 0; }, 2000);
    if (combo->ItemIndex() == 0) {
      EXPECT_EQ(changes, 0) << "the list closed where it opened";
    } else {
      EXPECT_EQ(changes, 1);
    }
    if (closeKey == VK_RETURN) {
      EXPECT_EQ(combo->ItemIndex(), 2);
    }
  }
}

TEST_F(ComboBoxTest, RestoredProcedureNoLongerSeesMessages) {
  ReplaceProcedure();
  combo->WindowProc = oldProc;
  seen.clear();
  InvalidateRect(combo->Handle(), nullptr, TRUE);
  uitest::MoveMouse(form->Handle(), 150, 28);
  uitest::Pump(200);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(combo->MouseInControl()) << "the control's own procedure handles the mouse again";
  combo->SetFocus();
  uitest::PressKey(VK_DOWN);
  EXPECT_TRUE(uitest::PumpUntil([this] { return changes == 1; }));
}

TEST_F(ComboBoxTest, OpenListStaysOpenWhileTheFormChanges) {
  auto* label = new TLabel(form.get());
  SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
  for (int tick = 0; tick < 5; ++tick) {  // what an animation timer does meanwhile
    label->Caption = "tick " + std::to_string(tick);
    uitest::Pump(20);
  }
  EXPECT_TRUE(SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
  SendMessageA(combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
}

// A change of a container reaches the windows of the controls it holds, however deep: the
// window follows the container's moves, hiding, showing and scrolling.
using ContainedWindowTest = FormTest;

TEST_F(ContainedWindowTest, WindowFollowsTheContainersAboveIt) {
  auto* outer = new TPanel(form.get());
  outer->SetBounds(20, 20, 400, 300);
  auto* box = new TScrollBox(outer);
  box->SetBounds(10, 10, 300, 200);
  auto* tall = new TLabel(box);  // makes the box scrollable
  tall->SetBounds(0, 0, 100, 600);
  auto* combo = new TComboBox(box, 32);
  combo->SetBounds(5, 40, 200, 38);
  ShowForm();
  auto place = [&] {
    RECT rect;
    GetWindowRect(combo->Handle(), &rect);
    POINT at = {rect.left, rect.top};
    ScreenToClient(form->Handle(), &at);
    return at;
  };
  auto shown = [&] { return IsWindowVisible(combo->Handle()) != FALSE; };
  struct Step {
    const char* change;
    std::function<void()> apply;
    POINT place;
    bool shown;
  };
  const Step steps[] = {
      {"as placed", [] {}, {35, 70}, true},
      {"outer panel moved", [&] { outer->Left = 60; }, {75, 70}, true},
      {"box moved", [&] { box->Top = 30; }, {75, 90}, true},
      {"box scrolled", [&] { box->ScrollTo(25); }, {75, 65}, true},
      {"outer panel hidden", [&] { outer->Visible = false; }, {75, 65}, false},
      {"outer panel shown", [&] { outer->Visible = true; }, {75, 65}, true},
      {"box hidden", [&] { box->Visible = false; }, {75, 65}, false},
  };
  for (const Step& step : steps) {
    step.apply();
    const POINT at = place();
    EXPECT_EQ(at.x, step.place.x) << step.change;
    EXPECT_EQ(at.y, step.place.y) << step.change;
    EXPECT_EQ(shown(), step.shown) << step.change;
  }
}

}  // namespace

// A combobox whose window waits until it is shown keeps its items and selection meanwhile,
// answers as the window would, and hands them to the window once it and the containers
// above it show.
using WindowWhenShownTest = FormTest;

TEST_F(WindowWhenShownTest, ItemsAndSelectionReachTheWindowMadeWhenShown) {
  auto* page = new TPanel(form.get());
  page->SetBounds(10, 10, 400, 300);
  auto* combo = new TComboBox(page, 16, TWindowMade::WhenShown);
  combo->Visible = false;
  combo->SetBounds(5, 5, 200, 22);
  ShowForm();
  EXPECT_EQ(combo->Handle(), nullptr) << "a list hidden right after it was made has a window";

  combo->AddItem("stale");
  combo->Clear();
  EXPECT_EQ(combo->Count(), 0);
  EXPECT_EQ(combo->ItemIndex(), -1);
  for (const char* item : {"AHCI 8086:2922", "NVMe 1987:5012", "RAID 1022:7905"})
    combo->AddItem(item);
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1) << "an index past the list selects nothing, as the window";
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->Item(2), "RAID 1022:7905");
  EXPECT_EQ(combo->Item(3), "");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Handle(), nullptr);

  page->Visible = false;
  combo->Visible = true;
  EXPECT_EQ(combo->Handle(), nullptr) << "a list on a hidden page has a window";
  page->Visible = true;
  ASSERT_NE(combo->Handle(), nullptr) << "showing the page made no window";
  EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(combo->Item(0), "AHCI 8086:2922");
  EXPECT_TRUE(IsWindowVisible(combo->Handle()));
  combo->AddItem("SATA 8086:a102");
  EXPECT_EQ(combo->Count(), 4) << "items after the window go to the window";
}
