// The dashboard on simulated machines: the drive list, the status values and their
// drawing, the S.M.A.R.T. table, the TRIM switch and device changes.
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "app/DriveList.h"
#include "app/DriveStatus.h"
#include "app/Rendering.h"
#include "app/SmartTable.h"
#include "app/Trim.h"
#include "disklib/system/HiTimer.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/SimProcesses.h"
#include "tests/app/AppTest.h"
#include "tests/app/WaitHook.h"
#include "ui/Pictures.h"
#include "ui/Theme.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

// Converts the degree figures of the disc test into radians for std::cos and std::sin.
constexpr double kPi = 3.14159265358979323846;
// The registry key under which the TRIM tests set or erase the "disabledeletenotification" value
// before the form starts.
const char kFileSystemKey[] = "hklm\\system\\currentcontrolset\\control\\filesystem";

// The demo PC with its first disk (SATA, C: and D:) changed by `edit`.
std::string DemoWithFirstDisk(const std::function<void(json& disk, json& machine)>& edit) {
  // The edit gets the whole machine as well as disk 0, so a case can change the volumes or other
  // disks along with the drive.
  return apptest::DemoWith([&](json& machine) { edit(machine["disks"][0], machine); });
}

using apptest::PumpUntil;

using apptest::IndexOfModel;

// Does what a user's pick in the drive list does: set the index, run the change handler, then
// settle the form so the caller reads the state the handler's work leaves behind.
void Select(TfrmMainForm& form, int index) {
  form.cboDrives->SetItemIndex(index);
  form.cboDrivesChange(form.cboDrives);
  apptest::Settle(form);
}

// An action counts as offered only when its click label is visible and its caption is white
// (0xFFFFFF); a visible label with any other caption colour is not offered.
bool Offered(ui::TLabel* click, ui::TLabel* caption) {
  return click->Visible && caption->Font.Color == 0xFFFFFF;
}

// Counts journal entries from index `from` on whose device and event contain the two texts as
// substrings; passing a journal size taken before an action limits the count to what that action
// caused.
size_t CountJournal(const std::string& device, const std::string& eventPart, size_t from = 0) {
  size_t count = 0;
  const auto& journal = sim::Current().journal;
  for (size_t i = from; i < journal.size(); ++i)
    if (journal[i].device.find(device) != std::string::npos &&
        journal[i].event.find(eventPart) != std::string::npos)
      ++count;
  return count;
}

}  // namespace

TEST_F(AppTest, ListItemsCarryTheVolumeLetters) {
  apptest::UseMachine(DemoWithFirstDisk([](json&, json& machine) {
    json volumes = json::array();  // disk1 (Halon) loses its F:
    // Volumes without a "disk" field read as "" and stay, so only disk1's volumes are dropped.
    for (const json& volume : machine["volumes"])
      if (volume.value("disk", "") != "disk1") volumes.push_back(volume);
    machine["volumes"] = volumes;
  }));
  Start();
  // Every drive has a list entry, the foreign one included.
  ASSERT_EQ(form->cboDrives->Count(), static_cast<int>(form->Drives().size()));
  for (size_t i = 0; i < form->Drives().size(); ++i) {
    const _HARD_DRIVE& drive = form->Drives()[i];
    std::string letters;
    // rfind(prefix, 0) == 0 is a starts-with test; a drive matching none of these prefixes (the
    // Halon after losing F:) must show its display text with no bracket at all.
    if (drive.Identify.model.rfind("QUORVAN ZR-256T3A", 0) == 0) letters = " [C:D:]";
    if (drive.Identify.model.rfind("Brightwater", 0) == 0) letters = " [E:]";
    if (drive.Identify.model.rfind("QUORVAN ZR-128T3R", 0) == 0) letters = " [G:]";
    if (drive.Identify.model.rfind("QUORVAN ZR-512T3NM", 0) == 0) letters = " [I:]";
    if (drive.Identify.model.rfind("QUORVAN NV-1000Q4", 0) == 0) letters = " [J:]";
    EXPECT_EQ(form->cboDrives->Item(static_cast<int>(i)), drive.DisplayText + letters)
        << drive.Identify.model;
  }
  EXPECT_EQ(form->supportedCount, 5);  // the foreign drive is listed but not supported
}

TEST_F(AppTest, ForeignDriveShowsNoValuesAndOffersNoAction) {
  apptest::UseMachine("demo");
  Start();
  const int foreign = IndexOfModel(*form, "Brightwater");
  ASSERT_GE(foreign, 0);
  Select(*form, foreign);
  // Gives the form's timers time to run, so a gauge or needle that would animate in has had the
  // chance to appear.
  apptest::Pump(300);
  // The capacity still shows, as zero, while the free and used figures stay blank.
  EXPECT_EQ(form->lbCap->Caption.get(), "   0.0");
  EXPECT_TRUE(form->lbCap->Visible);
  EXPECT_EQ(form->lbFreeCap->Caption.get(), "");
  EXPECT_EQ(form->lbUsedCap->Caption.get(), "");
  EXPECT_EQ(form->usedTarget, 0);
  EXPECT_FALSE(form->imgHealth1->Visible) << "grey gauge";
  EXPECT_FALSE(form->imgARS->Visible) << "no needle";
  EXPECT_FALSE(form->imgTemp1->Visible);
  EXPECT_FALSE(form->imgTemp2->Visible);
  EXPECT_TRUE(form->imgDash->Visible);
  EXPECT_FALSE(form->imgSata1->Visible);
  EXPECT_FALSE(Offered(form->lbUpdate, form->lbUpdateW));
  EXPECT_FALSE(Offered(form->lbFormat, form->lbFormatW));
  EXPECT_FALSE(Offered(form->lbScan, form->lbScanW));
  EXPECT_FALSE(Offered(form->lbVelocache, form->lbVelocacheW));
  // TRIM reads as off, and the default cursor on its label means it cannot be clicked.
  EXPECT_TRUE(form->imgTrimOff->Visible);
  EXPECT_EQ(form->lbTrim->Cursor, ui::crDefault);

  // Back to a drive of the maker: the actions come back.
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-256T3A"));
  // Switching back to a supported drive must restore the actions, so the foreign drive's state is
  // not left behind.
  EXPECT_TRUE(Offered(form->lbUpdate, form->lbUpdateW));
  EXPECT_TRUE(Offered(form->lbFormat, form->lbFormatW));
  EXPECT_TRUE(Offered(form->lbScan, form->lbScanW));
}

TEST_F(AppTest, DemoDriveShowsItsCapacitySpaceLinkAndHealth) {
  apptest::UseMachine("demo");
  Start();
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-256T3A"));
  // Waiting until both animation timers stop makes the shown values equal their targets, which the
  // checks below compare.
  PumpUntil([&] { return !form->tmrUsed.Enabled && !form->tmrARS.Enabled; });
  // 500118192 sectors: 256 decimal GB = 238.4 binary GB; C: and D: hold 149250113536 bytes
  // free.
  EXPECT_EQ(form->lbCap->Caption.get(), " 238.4");
  // 500118192 sectors × 512 = 256060514304 bytes = 238.47 binary GB, shown as 238.4; free is
  // exactly 139 × 2^30 bytes, so used is 99.47 GB, shown as 99.4, and 99.47 / 238.47 = 41.7 % is
  // the disc's target.
  EXPECT_EQ(form->lbFreeCap->Caption.get(), " 139.0 GB");
  EXPECT_EQ(form->lbUsedCap->Caption.get(), "  99.4 GB");
  EXPECT_NEAR(form->usedTarget, 41.7, 0.05);
  EXPECT_DOUBLE_EQ(form->usedShown, form->usedTarget);
  // 6.0 Gb/s shows as the SATA digits, with the dash hidden.
  EXPECT_EQ(form->linkSpeed, 6.0);
  EXPECT_TRUE(form->imgSata1->Visible);
  EXPECT_FALSE(form->imgDash->Visible);
  // The needle's target is 100 minus the remaining life: 100 − 97 = 3 here, as 100 − 20 = 80 for a
  // wear count of 2400 below.
  EXPECT_EQ(form->healthTarget, 3);  // 97 % reserved space left
  EXPECT_EQ(form->healthShown, 3);
  EXPECT_TRUE(form->imgHealth1->Visible);
  EXPECT_TRUE(form->imgARS->Visible);
  EXPECT_TRUE(form->imgTemp1->Visible);
  // The temperature of 35 °C read for this drive shows in the label's hint.
  EXPECT_NE(form->Label11->Hint.find("35 \xC2\xB0" "C"), std::string::npos) << form->Label11->Hint;
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(AppTest, FreeSpaceOfFortyPercentFillsTheDiscToSixty) {
  // 256 decimal GB; the volumes hold 40 % of it free (unpartitioned space counts as used).
  const uint64_t capacity = 256000000000ull;
  apptest::UseMachine(DemoWithFirstDisk([&](json&, json& machine) {
    for (json& volume : machine["volumes"]) {
      if (volume.value("root", "") == "C:\\") volume["freeBytes"] = capacity * 3 / 10;
      if (volume.value("root", "") == "D:\\") volume["freeBytes"] = capacity / 10;
    }
  }));
  Start();
  Select(*form, 0);
  PumpUntil([&] { return !form->tmrUsed.Enabled; });
  EXPECT_NEAR(form->usedTarget, 60.0, 1e-9);
  EXPECT_NEAR(form->usedShown, 60.0, 1e-9);
}

TEST_F(AppTest, DriveWithoutVolumesEmptiesTheDisc) {
  apptest::UseMachine(DemoWithFirstDisk([](json&, json& machine) {
    json volumes = json::array();
    for (const json& volume : machine["volumes"])
      if (volume.value("disk", "") != "disk0") volumes.push_back(volume);
    machine["volumes"] = volumes;
  }));
  Start();
  // Starting the shown value at 50 makes the test see the disc animate down to 0, not merely stay
  // at an initial 0.
  form->usedShown = 50;
  Select(*form, 0);
  PumpUntil([&] { return !form->tmrUsed.Enabled; });
  EXPECT_EQ(form->lbFreeCap->Caption.get(), "");
  EXPECT_EQ(form->lbUsedCap->Caption.get(), "");
  EXPECT_EQ(form->usedShown, 0);
}

// A T3R drive that rejects the reserved-space read: its life comes from attribute AD.
TEST_F(AppTest, LifeFromWearCountWhenReservedSpaceFails) {
  struct Case {
    int wearCount;
    int needleTarget;
    bool warning;
  };
  // The expected needle targets fit 100 minus a remaining life of 100 − count/30: 2400 gives 80
  // with no warning, 2430 gives 81 and warns, 3300 gives 110 (still drawn) and warns, and 0 gives
  // 0.
  const Case cases[] = {{2400, 80, false}, {2430, 81, true}, {3300, 110, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wearCount);
    apptest::UseMachine(DemoWithFirstDisk([&](json& disk, json&) {
      disk["identify"]["model"] = "QUORVAN ZR-256T3R";
      // Without the reserved-space value the read of it fails, so the life must come from
      // attribute AD.
      disk["vendor"].erase("reservedSpace");
      for (json& attribute : disk["smart"]["attributes"])
        if (attribute["id"] == "0xAD") attribute["raw"] = c.wearCount;
    }));
    // Cleared before each start so the warning check sees only this case's dialogs.
    dialogs.clear();
    Start();
    Select(*form, 0);
    EXPECT_EQ(form->healthTarget, c.needleTarget);
    EXPECT_TRUE(form->imgARS->Visible) << "the needle stays on its scale";
    // Only the last dialog is looked at, and it counts as the warning only if its instruction
    // begins with "Attention!".
    const bool warned = !dialogs.empty() && dialogs.back().Instruction.find("Attention!") == 0;
    EXPECT_EQ(warned, c.warning);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

TEST_F(AppTest, LinkSpeedDigitsOrDash) {
  struct Case {
    const char* bus;
    const char* model;
    int generation;  // 0: the drive does not answer
    double speed;
    bool digits;
  };
  // Generations 1 to 3 map to 1.5, 3.0 and 6.0 Gb/s; generation 4 and a drive that does not answer
  // give 0 and the dash, except the T3R, which still shows 6.0 without an answer.
  const Case cases[] = {
      {"SATA", "QUORVAN ZR-256T3A", 1, 1.5, true}, {"SATA", "QUORVAN ZR-256T3A", 2, 3.0, true},
      {"SATA", "QUORVAN ZR-256T3A", 3, 6.0, true}, {"SATA", "QUORVAN ZR-256T3A", 4, 0, false},
      {"SATA", "QUORVAN ZR-256T3A", 0, 0, false},  {"SATA", "QUORVAN ZR-256T3R", 0, 6.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " generation " + std::to_string(c.generation));
    apptest::UseMachine(DemoWithFirstDisk([&](json& disk, json&) {
      disk["identify"]["model"] = c.model;
      // A generation of 0 erases the field, which is how the simulated drive is made not to answer
      // the link-speed read.
      if (c.generation) disk["vendor"]["linkSpeed"] = c.generation;
      else disk["vendor"].erase("linkSpeed");
    }));
    Start();
    Select(*form, 0);
    EXPECT_EQ(form->linkSpeed, c.speed);
    EXPECT_EQ(form->imgSata1->Visible, c.digits);
    EXPECT_EQ(form->imgDash->Visible, !c.digits);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
  // The USB enclosure of the demo: nothing is read, the dash shows.
  apptest::UseMachine("demo");
  Start();
  const size_t before = sim::Current().journal.size();
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-128T3R"));
  EXPECT_EQ(form->linkSpeed, 0);
  EXPECT_TRUE(form->imgDash->Visible);
  // The selection still reaches the machine, so the zero speed and the dash do not come from the
  // drive being skipped.
  EXPECT_GT(sim::Current().journal.size(), before);
}

TEST_F(AppTest, LinkSpeedPicturesAreTheDigits) {
  apptest::UseMachine("demo");
  Start();
  struct Case {
    double speed;
    int whole, tenth;
  };
  for (const Case& c : {Case{1.5, 1, 5}, Case{3.0, 3, 0}, Case{6.0, 6, 0}}) {
    // The speed is split into a whole digit and a tenth digit, e.g. 1.5 into imgS[1] and imgS[5],
    // and 3.0 into imgS[3] and imgS[0].
    form->ShowLinkSpeed(c.speed);
    const ui::TBitmap& shown1 = form->imgSata1->Picture;
    const ui::TBitmap& shown2 = form->imgSata2->Picture;
    const ui::TBitmap& digit1 = form->imgS[c.whole]->Picture;
    const ui::TBitmap& digit2 = form->imgS[c.tenth]->Picture;
    // Widths are compared first; the pixel loops then stop at the first pixel that differs.
    bool same = shown1.Width() == digit1.Width() && shown2.Width() == digit2.Width();
    for (int y = 0; same && y < digit1.Height(); ++y)
      for (int x = 0; same && x < digit1.Width(); ++x)
        same = shown1.Pixel(x, y) == digit1.Pixel(x, y) && shown2.Pixel(x, y) == digit2.Pixel(x, y);
    EXPECT_TRUE(same) << c.speed;
  }
}

TEST(DashboardTexts, SpaceAndCapacityFormats) {
  struct Case {
    double kib;
    const char* text;
  };
  // Texts are nine characters, right-aligned with one decimal; a negative size gives "", 1024 KiB
  // still reads in KB, 2048 KiB switches to MB, and 3 × 1048576 KiB reads "3.0 GB".
  const Case cases[] = {{-1, ""},           {900, " 900.0 KB"},       {1024, "1024.0 KB"},
                        {2048, "   2.0 MB"}, {1048576, "1024.0 MB"}, {3 * 1048576.0, "   3.0 GB"},
                        {0, "   0.0 KB"}};
  for (const Case& c : cases) EXPECT_EQ(SpaceText(c.kib), c.text) << c.kib;
}

TEST(DashboardRules, ModelFamiliesAndWearCount) {
  EXPECT_TRUE(HasStatusFamily("QUORVAN ZR-256T3A"));
  EXPECT_FALSE(HasStatusFamily("Halon 512GB"));
  EXPECT_TRUE(HasAttributeHealthFamily("QUORVAN ZR-512T3Max"));  // "T3M" covers T3Max
  EXPECT_FALSE(HasAttributeHealthFamily("QUORVAN ZR-256T3A"));
  EXPECT_TRUE(HasLinkFallbackFamily("QUORVAN ZR-128T3HR-2280"));
  EXPECT_FALSE(HasLinkFallbackFamily("QUORVAN ZR-128T4RD"));
  // The cases fit 100 − count/30: 2400/30 = 80 gives 20, 2430/30 = 81 gives 19, 3300/30 = 110
  // gives −10.
  EXPECT_EQ(RemainingLifeFromWearCount(2400), 20);
  EXPECT_EQ(RemainingLifeFromWearCount(2430), 19);
  EXPECT_EQ(RemainingLifeFromWearCount(3300), -10);
  EXPECT_EQ(RemainingLifeFromWearCount(3010), 0);  // truncates toward zero
  struct Offer {
    const char* model;
    const char* product;
    bool offered;
  };
  // For the Halon the product code decides: lower case is accepted, five and eight characters are
  // accepted but nine are not, a change of the second letter refuses and a change of the third
  // does not, and an empty code refuses.
  const Offer offers[] = {{"QUORVAN ZR-256T3A", "", true},  {"QUORVAN ZR-512T3A", "", true},
                          {"QUORVAN ZR-1TT3A", "", false},  {"Halon 512GB", "ncx02abc", true},
                          {"Halon 512GB", "NCX02", true},   {"Halon 512GB", "NCX02ABCD", false},
                          {"Halon 512GB", "NDX02ABC", false}, {"Halon 512GB", "NCY02ABC", true}, {"Halon 512GB", "", false}};
  for (const Offer& o : offers)
    EXPECT_EQ(OffersAccelerator(o.model, o.product), o.offered) << o.model << " " << o.product;
}

// Pixels of the used-space disc: the sector starts at three o'clock and grows
// counter-clockwise.
TEST_F(AppTest, UsedDiscSectorCoversItsAngle) {
  apptest::UseMachine("demo");
  Start();
  const ui::TBitmap& full = form->imgUsed100->Picture;
  // The sample points lie on a circle of radius 40 around the image's centre; y is subtracted
  // because image rows grow downwards, so growing angles go counter-clockwise from three o'clock.
  const int c = form->imgUsed->Width / 2;
  auto filledAt = [&](double degrees) {
    const double a = degrees * kPi / 180;
    const int x = static_cast<int>(c + 40 * std::cos(a)), y = static_cast<int>(c - 40 * std::sin(a));
    return form->imgUsed->Picture.Pixel(x, y) == full.Pixel(x, y) &&
           full.Pixel(x, y) != ui::pictures::Cutout;
  };
  struct Case {
    double percent;
    double inside, outside;  // degrees
  };
  // 0.4 % is 1.44°, so 0.5° is filled and 3° not; 60 % is 216°, between 210° and 222°; at 100 %
  // there is no unfilled angle to check, which −1 marks.
  for (const Case& k : {Case{0.4, 0.5, 3}, Case{60, 210, 222}, Case{100, 359, -1}}) {
    form->DrawUsedGauge(k.percent);
    EXPECT_TRUE(filledAt(k.inside)) << k.percent;
    // Three o'clock is where every sector starts, so it is filled for every percentage.
    EXPECT_TRUE(filledAt(0)) << k.percent;
    if (k.outside >= 0) {
      EXPECT_FALSE(filledAt(k.outside)) << k.percent;
    }
  }
}

// The needle's tip: 0 points left, 50 up, 100 right; readings past the scale stay on it.
TEST_F(AppTest, HealthNeedlePointsAlongTheScale) {
  apptest::UseMachine("demo");
  Start();
  const int w = form->imgARS->Width, h = form->imgARS->Height;
  // Taking the radius as half the width puts each checked point three pixels inside the rim on the
  // line a needle would take.
  const int cx = w / 2, cy = h / 2, r = w / 2;
  auto drawnAt = [&](int x, int y) {
    const ui::TColor pixel = form->imgARS->Picture.Pixel(x, y);
    return pixel != ui::pictures::Cutout && pixel != ui::clNone;
  };
  struct Case {
    int value;
    int x, y;  // a point near the tip
    int ax, ay;  // a point where another reading's needle would be
  };
  const Case cases[] = {{0, cx - r + 3, cy, cx + r - 3, cy},
                        {50, cx, cy - r + 3, cx - r + 3, cy},
                        {100, cx + r - 3, cy, cx, cy - r + 3},
                        {130, cx + r - 3, cy, cx, cy - r + 3}};
  for (const Case& c : cases) {
    form->DrawHealthNeedle(c.value);
    EXPECT_TRUE(form->imgARS->Visible) << c.value;
    EXPECT_TRUE(drawnAt(c.x, c.y)) << c.value;
    EXPECT_FALSE(drawnAt(c.ax, c.ay)) << c.value;
  }
  // A negative reading hides the needle.
  form->DrawHealthNeedle(-1);
  EXPECT_FALSE(form->imgARS->Visible);
}

TEST(SmartTableTexts, GroupsNamesAndReexpressedCounters) {
  // "T3HR-2280" is group A while plain "T3HR" is not, and the leading "X" makes a T3R model Other,
  // so the match starts at the model's first character.
  EXPECT_EQ(SmartGroupOf("QUORVAN ZR-128T3R"), SmartGroup::A);
  EXPECT_EQ(SmartGroupOf("QUORVAN ZR-256T3HR-2280"), SmartGroup::A);
  EXPECT_EQ(SmartGroupOf("QUORVAN ZR-256T3HR"), SmartGroup::Other);
  EXPECT_EQ(SmartGroupOf("QUORVAN ZR-512T4RH"), SmartGroup::B);
  EXPECT_EQ(SmartGroupOf("QUORVAN ZR-256T3A"), SmartGroup::Other);
  EXPECT_EQ(SmartGroupOf("XQUORVAN ZR-128T3R"), SmartGroup::Other);

  _SMART_ATTRIBUTE_DATA attribute;
  // This record's own name is what comes back when the group's table has no entry for the id, as
  // for A with 0xF1 and 0x0C.
  attribute.description = "Power-On Hours";
  struct Name {
    SmartGroup group;
    uint8_t id;
    const char* description;
  };
  const Name names[] = {{SmartGroup::A, 0x09, "Power On Hours"},
                        {SmartGroup::B, 0x09, "Power-On Hours Count"},
                        {SmartGroup::Other, 0x09, "Power-On Hours Count"},
                        {SmartGroup::A, 0xAD, "Wear Leveling Count"},
                        {SmartGroup::B, 0xAD, "Power-On Hours"},  // not listed: the record's
                        {SmartGroup::A, 0xF1, "Power-On Hours"},
                        {SmartGroup::B, 0xF1, "Total LBA Written"},
                        {SmartGroup::A, 0x0C, "Power-On Hours"}};
  for (const Name& n : names) {
    attribute.idNumber = n.id;
    EXPECT_EQ(SmartDescription(n.group, attribute), n.description) << int{n.id};
  }

  struct Counter {
    uint64_t megabytes;  // the raw column shows it as "40.00 GB", "500 MB", ...
    const char* text;
  };
  // 10245 MB reads "10.00 GB" and 1152 MB "1.12 GB" (a tie, to even): the counter is scaled
  // from the figure shown, not from the exact size.
  const Counter counters[] = {{40960, "1.25 TB"},    {20, "0.00 GB"},      {500, "15.62 GB"},
                              {10240, "320.00 GB"},  {1572864, "48.00 TB"}, {64, "2.00 GB"},
                              {10245, "320.00 GB"},  {1152, "35.84 GB"}};
  _SMART_ATTRIBUTE_DATA counter;
  for (const Counter& c : counters) {
    counter.raw = static_cast<int64_t>(c.megabytes);
    EXPECT_EQ(ReexpressedCounter(counter, '.'), c.text) << c.megabytes;
  }
  counter.raw = 40960;
  // The decimal separator is a parameter, so the same 40960 MB reads "1,25 TB" with a comma.
  EXPECT_EQ(ReexpressedCounter(counter, ','), "1,25 TB");
  counter.raw48 = 0xFFFFFFFFFFFF;  // the drive has no value: the raw column reads FFFFFFFFFFFF
  counter.raw = static_cast<int64_t>(counter.raw48);
  // A raw value with all 48 bits set gives an empty text rather than a converted figure.
  EXPECT_EQ(ReexpressedCounter(counter, '.'), "");
}

TEST_F(AppTest, SmartPageListsTheAttributesWithTheGroupsNames) {
  // The T3R is a group A model, so its AD row must carry group A's name.
  apptest::UseMachine(DemoWithFirstDisk([](json& disk, json&) {
    disk["identify"]["model"] = "QUORVAN ZR-256T3R";
  }));
  Start();
  Select(*form, 0);
  form->btnTab1Click(form->btnTab[7]);
  apptest::Settle(*form);
  EXPECT_EQ(form->currentTab, 7);
  // One row per attribute read plus the header row.
  ASSERT_EQ(form->StringGrid1->RowCount, static_cast<int>(form->smartAttributes.size()) + 1);
  EXPECT_EQ(form->StringGrid1->Cell(0, 0), "ID");
  EXPECT_EQ(form->StringGrid1->Cell(4, 0), "Threshold");
  bool sawWear = false;
  for (int row = 1; row < form->StringGrid1->RowCount; ++row)
    if (form->StringGrid1->Cell(0, row) == "AD") {
      sawWear = true;
      EXPECT_EQ(form->StringGrid1->Cell(1, row), "Wear Leveling Count");
    }
  EXPECT_TRUE(sawWear);
  EXPECT_FALSE(form->StringGrid1->ColSizing);

  // A foreign drive chosen while the page shows: headers only.
  Select(*form, IndexOfModel(*form, "Brightwater"));
  // A foreign drive leaves the header row alone.
  EXPECT_EQ(form->StringGrid1->RowCount, 1);
  // Nothing is read while a long operation runs.
  Select(*form, 0);
  // A long operation is marked as running, so a refresh of the table must add nothing to the
  // journal.
  form->busyOperation = kSecureFormat;
  const size_t before = sim::Current().journal.size();
  form->RefreshSmartTable();
  apptest::Settle(*form);
  EXPECT_EQ(sim::Current().journal.size(), before);
}

// TRIM over the OS code, the registry value, the drive's report and fsutil's words.
TEST_F(AppTest, TrimIndicatorFollowsSettingDriveAndFsutil) {
  struct Case {
    int osKind;
    int registry;          // -2: no key, -1: key without the value
    bool driveTrim;
    const char* fsutilText;  // nullptr: fsutil answers from the registry
    bool on, clickable;
  };
  // Kind 12 is Windows 7 or later; there the drive's report alone can turn TRIM on, otherwise
  // fsutil's words decide, and a registry value of 1 turns it off; Vista, older systems and a
  // missing key leave it off and unclickable.
  const Case cases[] = {
      {12, 0, true, "", true, true},
      {12, 0, false, "NTFS DisableDeleteNotify = 0\r\n", true, true},
      {12, 0, false, "DisableDeleteNotify = 1\r\n", false, true},
      {12, 1, true, nullptr, false, true},
      {12, -1, true, nullptr, true, true},  // fresh Windows 10: no value means 0
      {12, -1, false, nullptr, false, true},  // fsutil says "not currently set"
      {12, -2, true, nullptr, false, false},
      {9, 0, true, nullptr, false, false},  // Vista
      {3, 0, true, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("os " + std::to_string(c.osKind) + " registry " + std::to_string(c.registry));
    apptest::UseMachine(DemoWithFirstDisk([&](json& disk, json&) { disk["trim"] = c.driveTrim; }));
    sim::Machine& machine = sim::Current();
    // −2 erases the whole key, −1 leaves the key as the demo has it, and 0 or 1 is written as a
    // little-endian DWORD.
    if (c.registry == -2) machine.system.registry.erase(kFileSystemKey);
    else if (c.registry >= 0)
      machine.system.registry[kFileSystemKey]["disabledeletenotification"] = {
          REG_DWORD, {static_cast<uint8_t>(c.registry), 0, 0, 0}};
    // A fixed fsutil answer is registered only when the case gives one.
    if (c.fsutilText) {
      const std::string text = c.fsutilText;
      sim::RegisterProgram(machine, machine.system.SystemFolder() + "\\fsutil.exe",
                           [text](sim::Machine&, const std::string&) {
                             return sim::ProgramResult{0, text, 0.1};
                           });
    }
    Start();
    // Set after the start but before the selection, so the selection's refresh uses this OS kind
    // and starts from a registry value of 0.
    form->osKind = c.osKind;
    form->trimRegistryValue = 0;
    Select(*form, 0);
    EXPECT_EQ(form->imgTrimOn->Visible, c.on);
    EXPECT_EQ(form->imgTrimOff->Visible, !c.on);
    EXPECT_EQ(form->lbTrim->Cursor == ui::crHandPoint, c.clickable);
    // Hovering shows a highlighted picture only when the switch is clickable, and leaving hides
    // both again.
    form->lbTrimMouseEnter(form->lbTrim);
    EXPECT_EQ(form->imgTrimOnL->Visible || form->imgTrimOffL->Visible, c.clickable);
    form->lbTrimMouseLeave(form->lbTrim);
    EXPECT_FALSE(form->imgTrimOnL->Visible || form->imgTrimOffL->Visible);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

TEST_F(AppTest, TrimClickRunsFsutilOfTheSystemFolderAndShowsTheNewState) {
  apptest::UseMachine(DemoWithFirstDisk([](json& disk, json&) { disk["trim"] = false; }));
  // TRIM starts disabled in the registry with a drive that reports none, so the indicator starts
  // off.
  sim::Current().system.registry[kFileSystemKey]["disabledeletenotification"] = {
      REG_DWORD, {1, 0, 0, 0}};
  Start();
  form->osKind = 12;
  form->trimRegistryValue = 0;
  Select(*form, 0);
  ASSERT_TRUE(form->imgTrimOff->Visible);
  const size_t before = sim::Current().journal.size();
  form->lbTrimClick(form->lbTrim);
  apptest::Settle(*form);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().Instruction.rfind("In Windows 7 or later", 0), 0u);
  // Exactly one start of fsutil by its full system-folder path, with the command that enables
  // delete notifications.
  EXPECT_EQ(CountJournal("process",
                         "start \"C:\\Windows\\system32\\fsutil.exe\" behavior set "
                         "disabledeletenotify 0",
                         before),
            1u);
  EXPECT_EQ(CountJournal("fsutil", "DisableDeleteNotification = 0", before), 1u);
  // The indicator is already on after settling, so the refresh ran only after fsutil had changed
  // the value.
  EXPECT_TRUE(form->imgTrimOn->Visible) << "the refresh waited for fsutil";
  EXPECT_EQ(ReadDisableDeleteNotification(), 0);

  // A second click turns TRIM off again and writes 1.
  form->lbTrimClick(form->lbTrim);
  apptest::Settle(*form);
  EXPECT_TRUE(form->imgTrimOff->Visible);
  EXPECT_EQ(ReadDisableDeleteNotification(), 1);
  // Every fsutil this program started came from the system folder.
  for (const auto& entry : sim::Current().journal)
    if (entry.device == "process" && entry.event.find("fsutil") != std::string::npos) {
      EXPECT_EQ(entry.event.find("start \"C:\\Windows\\system32\\fsutil.exe\""), 0u) << entry.event;
    }
}

TEST_F(AppTest, SelectingADriveReadsItOnceAndScansNothing) {
  apptest::UseMachine("demo");
  Start();
  sim::Machine& machine = sim::Current();
  std::map<std::string, size_t> before;
  for (const char* id : {"disk0", "disk1", "disk2", "disk3"})
    before[id] = machine.Disk(id)->drive.received.size();
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-256T3A"));

  std::map<int, int> commands;  // ATA command code -> count, on the chosen drive
  const auto& received = machine.Disk("disk0")->drive.received;
  // operator[] adds a zero entry for a code it is asked about, but all three codes queried below
  // are the expected ones, so a map of size 3 still means no other code was sent.
  for (size_t i = before["disk0"]; i < received.size(); ++i) ++commands[received[i].command];
  EXPECT_EQ(commands[0xEC], 1) << "one identify";
  EXPECT_GT(commands[0xFF], 0) << "the vendor reads";
  // Three SMART commands: enable, data and thresholds, one read in all.
  EXPECT_EQ(commands[0xB0], 3) << "enable, data and thresholds once, for the temperature";
  EXPECT_EQ(commands.size(), 3u) << "nothing else";
  // Only disk0 to disk3 are counted before and after; the other drives' commands are not checked.
  for (const char* id : {"disk1", "disk2", "disk3"})
    EXPECT_EQ(machine.Disk(id)->drive.received.size(), before[id]) << id << " was not touched";
}

TEST_F(AppTest, PluggingAndPullingADriveRescans) {
  apptest::UseMachine("demo");
  // Pulling disk3 before the start lets plugging it in later add exactly one list entry.
  ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk3"));
  Start();
  form->FormActivate();
  const int count = form->cboDrives->Count();
  Select(*form, 1);
  // The serial number identifies the chosen drive after the rescan reorders the list.
  const std::string chosen = form->Drives()[1].Identify.serialNumber;

  // The rescan keeps the chosen drive selected, wherever the new list puts it.
  ASSERT_TRUE(sim::PlugDiskAndNotify("disk3"));
  PumpUntil([&] { return form->cboDrives->Count() == count + 1; });
  EXPECT_EQ(form->cboDrives->Count(), count + 1);
  ASSERT_GE(form->cboDrives->ItemIndex(), 0);
  EXPECT_EQ(form->Drives()[form->cboDrives->ItemIndex()].Identify.serialNumber, chosen);
  // The selected drive must be the entry of the list itself, not one from the list before the
  // rescan.
  EXPECT_EQ(form->SelectedDrive(), &form->Drives()[form->cboDrives->ItemIndex()]);
  EXPECT_GE(IndexOfModel(*form, "QUORVAN ZR-128T3R"), 0);

  // A rescan waits while a long operation runs.
  form->busyOperation = kSecureFormat;
  ASSERT_TRUE(sim::PullDiskAndNotify("disk3"));
  // 1500 ms passes while the operation runs; the list keeps its length and the rescan timer stays
  // armed.
  apptest::Pump(1500);
  EXPECT_EQ(form->cboDrives->Count(), count + 1);
  EXPECT_TRUE(form->tmrRescan.Enabled);
  // Once the operation ends, the waiting rescan runs and the list loses the pulled drive.
  form->busyOperation = kIdle;
  PumpUntil([&] { return !form->tmrRescan.Enabled; });
  apptest::Settle(*form);
  EXPECT_EQ(form->cboDrives->Count(), count);
  EXPECT_FALSE(form->tmrRescan.Enabled);
}

TEST_F(AppTest, BurstOfNodeChangesRescansOnce) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  // What one rescan does to the machine.
  size_t before = sim::Current().journal.size();
  form->RequestScan();
  apptest::Settle(*form);
  // The journal growth of one forced rescan is the yardstick for the burst below.
  const size_t oneRescan = sim::Current().journal.size() - before;
  ASSERT_GT(oneRescan, 0u);

  before = sim::Current().journal.size();
  for (int i = 0; i < 5; ++i) sim::PostDeviceChange(true, {"E:\\"});
  apptest::Pump(300);
  // 300 ms into the burst nothing has been rescanned yet.
  EXPECT_EQ(sim::Current().journal.size(), before) << "the rescan waits for the burst to end";
  PumpUntil([&] { return !form->tmrRescan.Enabled; });
  apptest::Pump(200);
  // Five device changes cause exactly the journal growth of one rescan.
  EXPECT_EQ(sim::Current().journal.size() - before, oneRescan);
  EXPECT_EQ(form->cboDrives->ItemIndex(), 0);
}

TEST_F(AppTest, PullingTheLastDriveShowsMessage33AndEnds) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  // These five are pulled without notice, so the single notice for disk5 comes with no drive left.
  for (const char* disk : {"disk0", "disk1", "disk2", "disk3", "disk4"})
    ASSERT_TRUE(sim::PullDisk(sim::Current(), disk));
  ASSERT_TRUE(sim::PullDiskAndNotify("disk5"));
  auto shown33 = [&] {
    const std::vector<std::string> texts = Messages();
    return std::find(texts.begin(), texts.end(), "No Hard Disk found !") != texts.end();
  };
  PumpUntil(shown33);
  // (Activation after the message box may add message 32; the program has ended by then.)
  EXPECT_TRUE(shown33());
  // After the message the application must have ended.
  EXPECT_TRUE(ui::Application->Terminated());
}

namespace {

// Whether the painted window shows `image`'s own pixel at x, y of the image (it is neither
// hidden nor covered there).
bool ShowsPictureAt(TfrmMainForm& form, ui::TImage* image, int x, int y) {
  form.PaintNow();
  // FormPosition maps the image's own coordinates to the form's back buffer, which PaintNow has
  // just redrawn.
  const POINT at = image->FormPosition();
  return form.BackBuffer().Pixel(at.x + x, at.y + y) == image->Picture.Pixel(x, y);
}

// A point on the health scale's ring (away from where a needle at 0 points) and one in the
// thermometer's bulb.
constexpr POINT kOnTheScale = {60, 21}, kInTheBulb = {20, 20};

using apptest::T3rWithoutReservedSpace;

using apptest::AttributeOf;

// Any dialog counts, not only the last one, as long as its instruction begins with "Attention!".
bool Warned(const std::vector<ui::TTaskDialogShown>& dialogs) {
  for (const auto& shown : dialogs)
    if (shown.Instruction.rfind("Attention!", 0) == 0) return true;
  return false;
}

// Counts the 0xB0 (SMART) commands the disk received from index `from` on.
size_t SmartCommandsSince(const char* disk, size_t from) {
  size_t count = 0;
  const auto& received = sim::Current().Disk(disk)->drive.received;
  for (size_t i = from; i < received.size(); ++i)
    if (received[i].command == 0xB0) ++count;
  return count;
}

}  // namespace

// Where no health or temperature is known the grey gauge and thermometer beneath the
// coloured ones show; where one is known the coloured one covers them.
TEST_F(AppTest, GreyGaugeAndThermometerShowWhereNothingIsKnown) {
  struct Case {
    const char* label;
    std::string machine;
    const char* model;
    bool knownHealth, knownTemperature;
  };
  // The foreign drive knows neither value; the T3R without reserved space, AD or C2 has neither a
  // life nor a temperature.
  const Case cases[] = {
      {"maker's drive with both", "demo", "QUORVAN ZR-256T3A", true, true},
      {"foreign drive", "demo", "Brightwater", false, false},
      {"no wear count, no temperature",
       T3rWithoutReservedSpace([](json& disk) {
         json kept = json::array();
         for (const json& attribute : disk["smart"]["attributes"])
           if (attribute["id"] != "0xAD" && attribute["id"] != "0xC2") kept.push_back(attribute);
         disk["smart"]["attributes"] = kept;
       }),
       "QUORVAN ZR-256T3R", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(c.machine);
    Start();
    Select(*form, IndexOfModel(*form, c.model));
    PumpUntil([&] { return !form->tmrARS.Enabled; });
    // Exactly one of the coloured gauge and the grey one beneath it shows at the sampled point,
    // and the same for the thermometers.
    EXPECT_EQ(ShowsPictureAt(*form, form->imgHealth1, kOnTheScale.x, kOnTheScale.y), c.knownHealth);
    EXPECT_EQ(ShowsPictureAt(*form, form->imgHealth2, kOnTheScale.x, kOnTheScale.y), !c.knownHealth);
    EXPECT_EQ(form->imgARS->Visible, c.knownHealth) << "a needle only on a known health";
    EXPECT_EQ(ShowsPictureAt(*form, form->imgTemp1, kInTheBulb.x, kInTheBulb.y), c.knownTemperature);
    EXPECT_EQ(ShowsPictureAt(*form, form->Image10, kInTheBulb.x, kInTheBulb.y), !c.knownTemperature);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

// The wear count comes from the attribute's raw value; a missing or unusable one shows the
// grey gauge without a needle and raises no warning.
TEST_F(AppTest, WearCountWithoutAUsableValueShowsNoHealth) {
  struct Case {
    const char* label;
    std::function<void(json& disk)> edit;
    int needleTarget;  // -1: no needle
    bool warning;
  };
  // All 48 raw bits set means no value, and a rejected threshold (D1) or data (D0) page leaves no
  // health; a huge count still gives a needle target of 200 and a warning.
  const Case cases[] = {
      {"no value (all 48 bits set)",
       [](json& disk) { AttributeOf(disk, "0xAD")["raw"] = "0xFFFFFFFFFFFF"; }, -1, false},
      {"no threshold page",
       [](json& disk) { disk["smart"]["rejects"] = json::array({"0xD1"}); }, -1, false},
      {"no data page", [](json& disk) { disk["smart"]["rejects"] = json::array({"0xD0"}); }, -1,
       false},
      {"far past the scale",
       [](json& disk) { AttributeOf(disk, "0xAD")["raw"] = "0x10000000000"; }, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(T3rWithoutReservedSpace(c.edit));
    dialogs.clear();
    Start();
    // Cleared again after the start, so only the selection's dialogs are counted.
    dialogs.clear();
    Select(*form, 0);
    PumpUntil([&] { return !form->tmrARS.Enabled; }, 5000);
    if (c.needleTarget < 0) {
      EXPECT_FALSE(form->imgHealth1->Visible) << "grey gauge";
      EXPECT_FALSE(form->imgARS->Visible) << "no needle";
    } else {
      EXPECT_EQ(form->healthTarget, c.needleTarget);
      EXPECT_TRUE(form->imgARS->Visible);
    }
    EXPECT_EQ(Warned(dialogs), c.warning);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }
}

// A drive that does not open shows nothing of the drive chosen before it: neither its
// temperature (hot here: red) nor a life from its wear count.
TEST_F(AppTest, DriveThatDoesNotOpenShowsNothingOfThePreviousDrive) {
  apptest::UseMachine(DemoWithFirstDisk([](json& disk, json&) {
    // 80 degrees on C2 gives the red thermometer on the first drive.
    AttributeOf(disk, "0xC2")["raw"] = 80;
  }));
  Start();
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-256T3A"));
  ASSERT_TRUE(form->imgTemp2->Visible) << "80 degrees: red";
  // The first drive leaves attributes, among them AD, that the next selection must not reuse.
  ASSERT_NE(FindAttribute(form->smartAttributes, 0xAD), nullptr);

  sim::FaultRule refuse;  // the T3R in its USB enclosure stops opening
  // A fault rule at the open site makes every open of disk3 fail.
  refuse.site = sim::FaultSite::Open;
  sim::Current().Disk("disk3")->faults.Add(refuse);
  dialogs.clear();
  Select(*form, IndexOfModel(*form, "QUORVAN ZR-128T3R"));
  PumpUntil([&] { return !form->tmrARS.Enabled; });
  // Temperature, its pictures and hint, the gauge, the needle and the attribute list all fall back
  // to nothing rather than keeping the first drive's values.
  EXPECT_EQ(form->driveTemperature, kNoTemperature);
  EXPECT_FALSE(form->imgTemp1->Visible);
  EXPECT_FALSE(form->imgTemp2->Visible);
  EXPECT_EQ(form->Label11->Hint.find("\xC2\xB0" "C"), std::string::npos);
  EXPECT_FALSE(form->imgHealth1->Visible);
  EXPECT_FALSE(form->imgARS->Visible);
  EXPECT_TRUE(form->smartAttributes.empty());
  EXPECT_FALSE(Warned(dialogs));
}

// The attributes are read at most once per refresh, for health and temperature together,
// and only from a drive that answered one of the refresh's commands: for one that did not,
// the read would only wait through its retries again.
TEST_F(AppTest, AttributesAreReadOnceAndOnlyFromADriveThatAnswered) {
  struct Case {
    const char* label;
    std::string machine;
    bool rejectsEverything;  // from the refresh on, disk0 aborts every command
    size_t smartCommands;  // enable, data and thresholds: 3 for one read
  };
  const Case cases[] = {
      {"answers", "demo", false, 3},
      {"health from the attributes", T3rWithoutReservedSpace([](json&) {}), false, 3},
      {"rejects every command", "demo", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    apptest::UseMachine(c.machine);
    Start();
    if (c.rejectsEverything) {
      sim::FaultRule reject;
      reject.kind = sim::FaultKind::Reject;
      // A reject rule makes disk0 abort every command from here on, so the refresh gets no answer.
      sim::Current().Disk("disk0")->faults.Add(reject);
    }
    const size_t before = sim::Current().Disk("disk0")->drive.received.size();
    form->RefreshDriveStatus();
    apptest::Settle(*form);
    // Three SMART commands are one read; an answering drive gives exactly one read even when both
    // health and temperature need it, and a silent one gives none.
    EXPECT_EQ(SmartCommandsSince("disk0", before), c.smartCommands);
    ui::Application->MainForm = nullptr;  // the next case builds its own window
    form.reset();
  }

  // A drive that does not open at all.
  apptest::UseMachine("demo");
  Start();
  // With opens refused, 4 reads tried 4 times each give 16 open faults.
  sim::FaultRule refuse;
  refuse.site = sim::FaultSite::Open;
  sim::Current().Disk("disk0")->faults.Add(refuse);
  const size_t before = sim::Current().journal.size();
  form->RefreshDriveStatus();
  apptest::Settle(*form);
  EXPECT_EQ(CountJournal("disk0", "open fault", before), 4u * 4u)
      << "identify, hardware model, link speed and reserved space tried four times each, "
         "and no attribute read";
}

