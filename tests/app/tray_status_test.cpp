// The tray icon tells the drive's state: its hint names the selected drive with its life and
// temperature after each status refresh, and its badge shows while any of the maker's drives
// is worn or hot.
#include <functional>
#include <string>

#include "platform/sim/Machine.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

using apptest::PumpUntil;

using apptest::IndexOfModel;

void Select(TfrmMainForm& form, const std::string& model) {
  form.cboDrives->SetItemIndex(IndexOfModel(form, model));
  form.cboDrivesChange(form.cboDrives);
  apptest::Settle(form);
  PumpUntil([&] { return !form.tmrARS.Enabled; });
}

// The simulated drive's attribute `id` (C2: temperature).
sim::SmartAttribute& SimAttribute(const char* disk, uint8_t id) {
  for (sim::SmartAttribute& attribute : sim::Current().Disk(disk)->drive.smart.attributes)
    if (attribute.id == id) return attribute;
  throw std::runtime_error("no attribute");
}

const char kDegrees[] = " \xC2\xB0" "C";

}  // namespace

TEST_F(AppTest, TrayHintNamesTheSelectedDriveAndFollowsEachRefresh) {
  apptest::UseMachine("demo");
  Start();
  Select(*form, "QUORVAN ZR-256T3A");
  EXPECT_EQ(form->RzTrayIcon1.Hint.get(),
            std::string("Kestrel\nQUORVAN ZR-256T3A\nHealth 97 %, Temperature 35") + kDegrees);

  SimAttribute("disk0", 0xC2).raw = 48;
  form->tmrLifeTimer(nullptr);  // the periodic refresh
  apptest::Settle(*form);
  PumpUntil([&] { return !form->tmrARS.Enabled; });
  EXPECT_EQ(form->RzTrayIcon1.Hint.get(),
            std::string("Kestrel\nQUORVAN ZR-256T3A\nHealth 97 %, Temperature 48") + kDegrees);

  Select(*form, "Brightwater");  // a foreign drive: its name, no values
  EXPECT_EQ(form->RzTrayIcon1.Hint.get().rfind("Kestrel\nBrightwater", 0), 0u)
      << form->RzTrayIcon1.Hint.get();
  EXPECT_EQ(form->RzTrayIcon1.Hint.get().find('%'), std::string::npos);
  EXPECT_EQ(form->RzTrayIcon1.Hint.get().find(kDegrees), std::string::npos);
}

TEST_F(AppTest, TrayBadgeWhileAnyMakersDriveIsWornOrHot) {
  struct Case {
    const char* label;
    const char* model;  // the drive that gets into trouble
    const char* other;  // a healthy drive of the maker
    std::function<void(bool trouble)> set;
  };
  const Case cases[] = {
      {"temperature at the red mark", "QUORVAN ZR-256T3A", "QUORVAN ZR-128T3R",
       [](bool trouble) { SimAttribute("disk0", 0xC2).raw = trouble ? 70 : 69; }},
      {"16 % life left (wear count 2500)", "QUORVAN ZR-128T3R", "QUORVAN ZR-256T3A",
       [](bool trouble) {
         sim::Current().Disk("disk3")->drive.vendor.answers.erase(sim::kReservedSpaceRequest);
         SimAttribute("disk3", 0xAD).raw = trouble ? 2500 : 2400;  // 16 % or 20 %
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine("demo");
    c.set(false);
    Start();
    Select(*form, c.model);
    EXPECT_EQ(form->RzTrayIcon1.IconIndex.get(), TfrmMainForm::kTrayIconPlain);

    c.set(true);
    form->tmrLifeTimer(nullptr);
    apptest::Settle(*form);
    PumpUntil([&] { return !form->tmrARS.Enabled; });
    EXPECT_EQ(form->RzTrayIcon1.IconIndex.get(), TfrmMainForm::kTrayIconWarned);

    // A healthy drive selected: the other one is still in trouble.
    Select(*form, c.other);
    EXPECT_EQ(form->RzTrayIcon1.IconIndex.get(), TfrmMainForm::kTrayIconWarned);

    // The trouble ends: the next refresh of that drive takes the badge off.
    c.set(false);
    Select(*form, c.model);
    EXPECT_EQ(form->RzTrayIcon1.IconIndex.get(), TfrmMainForm::kTrayIconPlain);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}
