// The owner-drawn combobox's window procedure can be replaced by a painter, which then sees
// WM_DRAWITEM, WM_COMMAND and the mouse enter/leave notifications, and be restored.
#include "tests/wine/UiTest.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"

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

TEST_F(ComboBoxTest, SelectionByKeyboardArrivesAsCommandAndChange) {
  ReplaceProcedure();
  combo->SetFocus();
  uitest::PressKey(VK_DOWN);
  ASSERT_TRUE(uitest::PumpUntil([this] { return changes == 1; }));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_NE(std::find(commands.begin(), commands.end(), CBN_SELCHANGE), commands.end());
  EXPECT_EQ(combo->Item(1), "Drive two");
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

}  // namespace
