// The maker's NVMe drive on the dashboard: capacity and space as for the other drives, the
// life and the temperature from its health log, the life warning, and the PCIe pieces.
#include <nlohmann/json.hpp>

#include "app/DriveStatus.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

// edge-nvme with the maker's drive's health log changed by `edit`.
std::string NvmeMachineWith(const std::function<void(json& health)>& edit) {
  json machine = json::parse(*sim::EmbeddedMachine("edge-nvme"));
  edit(machine["disks"][0]["nvme"]["health"]);
  return machine.dump();
}

// The same with the drive's warning temperature threshold (kelvin, 0: none) and reading.
std::string NvmeMachineWithTemperature(int warningKelvin, int kelvin) {
  json machine = json::parse(*sim::EmbeddedMachine("edge-nvme"));
  machine["disks"][0]["nvme"]["warningTemperature"] = warningKelvin;
  machine["disks"][0]["nvme"]["health"]["temperature"] = kelvin;
  return machine.dump();
}

using apptest::IndexOfModel;

bool WarnedOfLife(const std::vector<std::string>& messages) {
  for (const auto& text : messages)
    if (text.find("Attention!") == 0) return true;
  return false;
}

TEST_F(AppTest, MakersNvmeDriveShowsCapacitySpaceLifeAndTemperature) {
  apptest::UseMachine("edge-nvme");
  Start();
  EXPECT_EQ(form->supportedCount, 1);  // the foreign NVMe drives are listed, not supported
  const int index = IndexOfModel(*form, "QUORVAN NV-1000Q4");
  ASSERT_GE(index, 0);
  form->cboDrives->SetItemIndex(index);
  form->cboDrivesChange(form->cboDrives);
  apptest::Settle(*form);
  apptest::Pump(300);
  // 1953525168 blocks in whole cylinders of 255 x 63 sectors: 931.5 binary GB.
  EXPECT_EQ(form->lbCap->Caption.get(), " 931.5");
  EXPECT_EQ(form->lbFreeCap->Caption.get(), " 570.0 GB");  // 612 000 000 000 bytes free
  EXPECT_EQ(form->healthTarget, 3);                       // 3 % used: 97 % left
  EXPECT_TRUE(form->imgHealth1->Visible);
  EXPECT_EQ(form->driveTemperature, 41);  // 314 K
  EXPECT_TRUE(form->isPcie);
  EXPECT_EQ(form->lblLinkSpeed->Caption.get(), "Gen3x4");  // as Windows knows the link
  EXPECT_EQ(form->lbFormatInfo->Caption.get(), form->Text(73));
  EXPECT_FALSE(WarnedOfLife(Messages()));
}

// The demo PC's NVMe drive, listed after its other drives.
TEST_F(AppTest, DemoNvmeDriveShowsCapacityLifeAndTemperature) {
  apptest::UseMachine("demo");
  Start();
  const int index = IndexOfModel(*form, "QUORVAN NV-1000Q4");
  ASSERT_EQ(index, static_cast<int>(form->Drives().size()) - 1);
  form->cboDrives->SetItemIndex(index);
  form->cboDrivesChange(form->cboDrives);
  apptest::Settle(*form);
  ASSERT_TRUE(apptest::PumpUntil([&] { return !form->tmrARS.Enabled; }));
  EXPECT_EQ(form->lbCap->Caption.get(), " 931.5");
  EXPECT_EQ(form->lbFreeCap->Caption.get(), " 683.6 GB");  // 734 003 200 000 bytes free on J:
  EXPECT_EQ(form->healthTarget, 2);                       // 2 % used
  EXPECT_EQ(form->lbLife->Caption.get(), "98 %");
  EXPECT_EQ(form->driveTemperature, 38);  // 311 K
  EXPECT_EQ(form->lbTemperature->Caption.get(), "38 \xC2\xB0" "C");
  EXPECT_EQ(form->lblLinkSpeed->Caption.get(), "Gen3x4");
  EXPECT_FALSE(WarnedOfLife(Messages()));
}

// Another maker's NVMe drive: no speed is read, but its link tile names PCIe, not SATA.
TEST_F(AppTest, ForeignNvmeDrivesLinkTileNamesPcie) {
  apptest::UseMachine("edge-nvme");
  Start();
  for (const char* model : {"Brightwater NVX 512", "QUORVAN NV-1000Q4"}) {
    SCOPED_TRACE(model);
    form->cboDrives->SetItemIndex(IndexOfModel(*form, model));
    form->cboDrivesChange(form->cboDrives);
    apptest::Settle(*form);
    EXPECT_EQ(form->Label4->Caption.get(), "PCIe SPEED");
    EXPECT_EQ(form->Label4->Hint.find("SATA"), std::string::npos) << form->Label4->Hint;
  }
}

TEST_F(AppTest, MakersNvmeDriveWarnsOfItsLife) {
  struct Case {
    const char* label;
    int percentageUsed;
    int criticalWarning;
    int needle;
    bool warned;
  } cases[] = {
      {"81 % used: 19 % left", 81, 0, 81, true},
      {"80 % used: 20 % left", 80, 0, 80, false},
      {"past its rated life, kept at the end of the scale", 180, 0, 100, true},
      {"spare below its threshold", 3, 0x01, 3, true},
      {"media read-only", 3, 0x08, 3, true},
      {"temperature warning alone", 3, 0x02, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(NvmeMachineWith([&](json& health) {
      health["percentageUsed"] = c.percentageUsed;
      health["criticalWarning"] = c.criticalWarning;
    }));
    dialogs.clear();
    Start();
    form->cboDrives->SetItemIndex(IndexOfModel(*form, "QUORVAN NV-1000Q4"));
    form->cboDrivesChange(form->cboDrives);
    apptest::Settle(*form);
    EXPECT_EQ(form->healthTarget, c.needle);
    EXPECT_EQ(WarnedOfLife(Messages()), c.warned);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
  }
}

TEST_F(AppTest, MakersNvmeDriveIsHotFromItsOwnWarningThreshold) {
  struct Case {
    const char* label;
    int warningKelvin, kelvin;
    bool hot;
  } cases[] = {
      {"70 C under the drive's 80 C threshold", 353, 343, false},
      {"at the drive's 80 C threshold", 353, 353, true},
      {"a drive's lower threshold of 50 C", 323, 324, true},
      {"no threshold reported: 70 C", 0, 343, true},
      {"no threshold reported: 69 C", 0, 342, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(NvmeMachineWithTemperature(c.warningKelvin, c.kelvin));
    Start();
    form->cboDrives->SetItemIndex(IndexOfModel(*form, "QUORVAN NV-1000Q4"));
    form->cboDrivesChange(form->cboDrives);
    apptest::Settle(*form);
    EXPECT_EQ(form->driveTemperature, c.kelvin - 273);
    EXPECT_EQ(form->imgTemp2->Visible, c.hot);
    EXPECT_EQ(form->imgTemp1->Visible, !c.hot);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
  }
}

}  // namespace
