// The window and its drive lanes: the window answers while a drive is slow, a drive's tiles
// stay empty until its own reading arrives, and device changes, timers and the tray that
// come while a request is in flight neither lose that request nor let its result land on
// another drive.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/sim/HotPlug.h"
#include "platform/sim/Machine.h"
#include "platform/sim/TimedEventRunner.h"
#include "tests/app/AppTest.h"
#include "tests/app/LaneGate.h"

using apptest::AppTest;
using apptest::LaneGate;
using apptest::PumpUntil;

namespace {

std::string PathOf(TfrmMainForm& form, const char* modelPrefix) {
  const int index = apptest::IndexOfModel(form, modelPrefix);
  EXPECT_GE(index, 0) << modelPrefix;
  return index < 0 ? "" : form.Drives()[index].DevicePath;
}

// Milliseconds the window took to answer WM_NULL sent from another thread while the test
// pumps its messages; -1 when it did not answer within `limitMs`.
int AnswerTime(TfrmMainForm& form, int limitMs) {
  std::atomic<int> answered{-2};
  std::thread prober([&] {
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    const bool ok = SendMessageTimeoutW(form.Handle(), WM_NULL, 0, 0, SMTO_NORMAL,
                                        static_cast<UINT>(limitMs), &result) != 0;
    answered = ok ? static_cast<int>(GetTickCount() - start) : -1;
  });
  PumpUntil([&] { return answered != -2; }, limitMs + 5000);
  prober.join();
  return answered;
}

// What the status tiles show.
std::string Tiles(TfrmMainForm& form) {
  return std::to_string(form.lbCap->Visible.get()) + form.lbCap->Caption.get() + "|" +
         form.lbFreeCap->Caption.get() + "|" + form.lbTemperature->Caption.get() + "|" +
         std::to_string(form.imgHealth1->Visible.get());
}

TEST_F(AppTest, TheWindowAnswersAndTheTilesStayEmptyWhileTheDriveIsHeld) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  ASSERT_EQ(form->lbCap->Caption.get(), " 238.4");
  form->cboDrives->SetItemIndex(apptest::IndexOfModel(*form, "QUORVAN ZR-512"));
  form->cboDrivesChange(form->cboDrives);
  ASSERT_TRUE(apptest::Settle(*form));
  ASSERT_TRUE(form->lbCap->Visible.get());
  ASSERT_TRUE(form->imgHealth1->Visible.get());
  {
    LaneGate gate(*form, PathOf(*form, "QUORVAN ZR-256T3A"));
    form->cboDrives->SetItemIndex(0);
    form->cboDrivesChange(form->cboDrives);  // to the held drive
    EXPECT_FALSE(form->lbCap->Visible.get()) << "the tile shows another drive's figure";
    EXPECT_EQ(form->lbFreeCap->Caption.get(), "");
    EXPECT_EQ(form->lbUsedCap->Caption.get(), "");
    EXPECT_FALSE(form->imgHealth1->Visible.get());
    EXPECT_FALSE(form->imgARS->Visible.get());
    EXPECT_EQ(form->lbTemperature->Caption.get(), "");
    const int ms = AnswerTime(*form, 1000);
    EXPECT_GE(ms, 0) << "the window did not answer while its drive was held";
    EXPECT_LE(ms, 100);
    gate.Open();
  }
  ASSERT_TRUE(apptest::Settle(*form));
  EXPECT_TRUE(form->lbCap->Visible.get());
  EXPECT_EQ(form->lbCap->Caption.get(), " 238.4");
}

// A rescan (a device change elsewhere) that finds the shown drive as it was keeps its tiles,
// switch and table while they are read again: nothing blanks and the gauges do not sweep up
// from zero at every device change.
TEST_F(AppTest, ARescanKeepsTheShownDrivesFiguresWhileTheyAreReadAgain) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  form->osKind = 12;
  form->trimRegistryValue = 0;
  form->btnTab1Click(form->btnTab[7]);
  form->RefreshTrimState();
  ASSERT_TRUE(apptest::Settle(*form));
  auto everything = [&] {
    std::string text = Tiles(*form) + "|" + std::to_string(form->lbTrim->Cursor == ui::crHandPoint) +
                       std::to_string(form->trimOn) + "|" + std::to_string(form->StringGrid1->RowCount);
    return text + "|" + std::to_string(form->healthTarget);
  };
  const std::string before = everything();
  ASSERT_NE(before.find(" 238.4"), std::string::npos);
  {
    LaneGate gate(*form, PathOf(*form, "QUORVAN ZR-256T3A"));
    form->RequestScan();
    ASSERT_TRUE(PumpUntil([&] { return !form->scanning; }));
    apptest::Pump(300);
    EXPECT_EQ(everything(), before) << "the rescan blanked the shown drive's figures";
    gate.Open();
  }
  ASSERT_TRUE(apptest::Settle(*form));
  EXPECT_EQ(everything(), before);
}

// A result read from a drive that was pulled while its request waited is dropped: the tiles
// show the drive chosen in its place, never the pulled one's failures or figures.
TEST_F(AppTest, AResultForAPulledDriveIsDropped) {
  apptest::UseMachine("demo");
  Start();
  form->FormActivate();
  const size_t count = form->Drives().size();
  std::string shownAfterPull;
  {
    LaneGate gate(*form, PathOf(*form, "QUORVAN ZR-256T3A"));
    form->RefreshDriveStatus();  // waits behind the gate
    ASSERT_TRUE(sim::PullDiskAndNotify("disk0"));
    ASSERT_TRUE(PumpUntil([&] { return form->Drives().size() == count - 1; }))
        << "the rescan waited for the held drive";
    ASSERT_TRUE(PumpUntil([&] { return form->lbCap->Visible.get(); }));
    apptest::Pump(1000);  // the new drive's reading (its lane is free) arrives
    shownAfterPull = Tiles(*form);
    EXPECT_EQ(shownAfterPull.find(" 238.4"), std::string::npos);
    gate.Open();
  }
  ASSERT_TRUE(apptest::Settle(*form));
  EXPECT_EQ(Tiles(*form), shownAfterPull);
  EXPECT_EQ(apptest::IndexOfModel(*form, "QUORVAN ZR-256T3A"), -1);
  ASSERT_NE(form->SelectedDrive(), nullptr);
  EXPECT_NE(form->SelectedDrive()->DevicePath, "");
}

// Each request of the window is held in flight on its lane while a device change, the
// ten-minute timer, the tray or the pulling of its drive comes in: the window answers
// meanwhile, and once the request ends its result lands on its own drive, or, when that
// drive was pulled, is dropped and the tiles show the drive chosen in its place.
TEST_F(AppTest, EventsWhileEachRequestIsInFlight) {
  struct Request {
    const char* label;
    bool machineLane;  // the scan; the others use the drive's lane
    std::function<void(TfrmMainForm&)> ask;
    std::function<std::string(TfrmMainForm&)> shown;  // what its result put on the window
  };
  auto grid = [](TfrmMainForm& w) {
    std::string text = std::to_string(w.StringGrid1->RowCount) + " rows";
    for (int row = 1; row < w.StringGrid1->RowCount; ++row) text += "|" + w.StringGrid1->Cell(2, row);
    return text;
  };
  const Request requests[] = {
      {"status refresh", false, [](TfrmMainForm& w) { w.RefreshDriveStatus(); },
       Tiles},
      {"S.M.A.R.T. table", false, [](TfrmMainForm& w) { w.RefreshSmartTable(); }, grid},
      {"TRIM state", false, [](TfrmMainForm& w) { w.RefreshTrimState(); },
       [](TfrmMainForm& w) {
         return std::to_string(w.trimOn) + std::to_string(w.lbTrim->Cursor == ui::crHandPoint);
       }},
      {"scan", true, [](TfrmMainForm& w) { w.RequestScan(); },
       [](TfrmMainForm& w) {
         return std::to_string(w.Drives().size()) + " drives, " +
                (w.SelectedDrive() ? w.SelectedDrive()->DevicePath : std::string("none"));
       }},
  };
  struct Event {
    const char* label;
    bool pullsHeldDrive;
    std::function<void(TfrmMainForm&)> arrive;
  };
  const Event events[] = {
      {"another drive plugged in", false,
       [](TfrmMainForm&) { ASSERT_TRUE(sim::PlugDiskAndNotify("disk3")); }},
      {"the ten-minute refresh", false, [](TfrmMainForm& w) { w.tmrLifeTimer(nullptr); }},
      {"the tray's restore", false, [](TfrmMainForm& w) { w.Button1Click(nullptr); }},
      {"the drive pulled", true, [](TfrmMainForm&) { ASSERT_TRUE(sim::PullDiskAndNotify("disk0")); }},
  };
  for (const Request& request : requests) {
    for (const Event& event : events) {
      SCOPED_TRACE(std::string(request.label) + ", " + event.label);
      apptest::UseMachine("demo");
      ASSERT_TRUE(sim::PullDisk(sim::Current(), "disk3"));
      Start();
      form->FormActivate();
      form->osKind = 12;  // the TRIM switch is read and acts
      form->trimRegistryValue = 0;
      form->btnTab1Click(form->btnTab[7]);  // the S.M.A.R.T. page, read
      ASSERT_TRUE(apptest::Settle(*form));
      const std::string held = PathOf(*form, "QUORVAN ZR-256T3A");
      const std::string truth = request.shown(*form);  // the held drive's, read unhindered
      {
        LaneGate gate(*form, request.machineLane ? DriveLanes::kMachine : held);
        request.ask(*form);
        event.arrive(*form);
        apptest::Pump(1500);  // the deferred rescan's interval passes
        const int ms = AnswerTime(*form, 1000);
        EXPECT_GE(ms, 0) << "the window did not answer while the request was held";
        EXPECT_LE(ms, 100);
        gate.Open();
      }
      ASSERT_TRUE(apptest::Settle(*form));
      ASSERT_TRUE(apptest::PumpUntil([&] { return !form->tmrRescan.Enabled; }));
      ASSERT_TRUE(apptest::Settle(*form));
      ASSERT_NE(form->SelectedDrive(), nullptr);
      const std::string after = request.shown(*form);
      if (event.pullsHeldDrive) {
        EXPECT_EQ(apptest::IndexOfModel(*form, "QUORVAN ZR-256T3A"), -1);
        EXPECT_NE(form->SelectedDrive()->DevicePath, held);
        // The window shows what the drive chosen in its place gives when asked afresh: the
        // pulled drive's (failed) result was dropped.
        request.ask(*form);
        ASSERT_TRUE(apptest::Settle(*form));
        EXPECT_EQ(after, request.shown(*form));
      } else {
        EXPECT_EQ(form->SelectedDrive()->DevicePath, held);
        if (!request.machineLane) {
          EXPECT_EQ(after, truth);
        }
      }
      AppTest::TearDown();
      AppTest::SetUp();
    }
  }
}

// A drive pulled while the window is still being made, its first scan held up by a slow first
// drive, is not listed once the window is up.
TEST_F(AppTest, ADrivePulledDuringTheFirstScanLeavesTheList) {
  apptest::UseMachine(apptest::DemoWith([](nlohmann::json& machine) {
    machine["disks"][0]["faults"] = {
        {{"site", "open"}, {"kind", "stall"}, {"realSeconds", 0.6}, {"times", 1}}};
    machine["events"] = {{{"at", 0.2}, {"pull", "disk3"}}};
  }));
  sim::StartTimedEvents();  // the pull comes while the window waits for its first drive
  Start();
  EXPECT_TRUE(PumpUntil([&] {
    return apptest::Settle(*form) && !form->tmrRescan.Enabled &&
           apptest::IndexOfModel(*form, "QUORVAN ZR-128T3R") < 0;
  }, 30000)) << "the device change during the first scan was dropped";
  EXPECT_GE(apptest::IndexOfModel(*form, "QUORVAN ZR-256T3A"), 0);
}

}  // namespace
