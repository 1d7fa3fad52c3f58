// The window's start, languages, message boxes and autorun, on simulated machines.
#include <nlohmann/json.hpp>

#include "app/Autorun.h"
#include "app/MessageText.h"
#include "tests/app/AppTest.h"

using apptest::AppTest;
using nlohmann::json;

namespace {

// The demo PC whose drives are all another maker's.
std::string DemoWithForeignDrivesOnly() {
  return apptest::DemoWith([](json& machine) {
    for (json& disk : machine["disks"]) {
      // The NVMe drive names itself in its controller page, the others in their identify page.
      json& identify = disk.contains("nvme") ? disk["nvme"] : disk["identify"];
      // value() gives an empty model when the page has none, and an empty model matches no prefix,
      // so such a disk is left as it is.
      const std::string model = identify.value("model", "");
      // rfind(prefix, 0) == 0 is a starts-with test, because it only looks at position 0; a disk
      // whose model starts with any of the three prefixes gets the same foreign model.
      if (model.rfind("QUORVAN ZR", 0) == 0 || model.rfind("QUORVAN NV", 0) == 0 ||
          model.rfind("Halon", 0) == 0)
        identify["model"] = "Brightwater BW1000 SSD";
    }
  });
}

}  // namespace

// With no disks at all, the form ends itself while it is being built, lists no drive and raises no
// dialog, not even the information box.
TEST_F(AppTest, NoDiskAtAllEndsWithoutAMessage) {
  apptest::UseMachine(R"({"description": "a PC without disks"})");
  Start();
  EXPECT_TRUE(form->EndedDuringConstruction());
  EXPECT_TRUE(form->Drives().empty());
  EXPECT_TRUE(dialogs.empty());
}

// Every drive is foreign: the window still starts but supports none, and the information box waits
// for the first FormActivate; after it the window is on tab 1 and no longer marked as not yet
// activated.
TEST_F(AppTest, OnlyForeignDrivesShowMessage32OnActivation) {
  apptest::UseMachine(DemoWithForeignDrivesOnly());
  Start();
  ASSERT_FALSE(form->EndedDuringConstruction());
  EXPECT_EQ(form->supportedCount, 0);
  EXPECT_TRUE(dialogs.empty()) << "nothing is said before the window is activated";
  form->FormActivate();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].Instruction.find("No Quorvan SSD detected!"), std::string::npos);
  EXPECT_EQ(dialogs[0].Title, "Information \xE2\x80\xA6");  // "Information …"
  EXPECT_EQ(dialogs[0].Icon, ui::TTaskDialogIcon::Information);
  // The maker's home page is the link under the text.
  EXPECT_NE(dialogs[0].Content.find("https://"), std::string::npos);
  EXPECT_EQ(form->currentTab, 1);
  EXPECT_FALSE(form->notYetActivated);
}

TEST_F(AppTest, DemoMachineStartsOnTheFirstDriveWithoutAMessage) {
  apptest::UseMachine("demo");
  Start();
  ASSERT_FALSE(form->EndedDuringConstruction());
  // The combo box holds one entry per drive, and the first entry is selected and matches the first
  // drive.
  EXPECT_EQ(form->cboDrives->Count(), static_cast<int>(form->Drives().size()));
  EXPECT_EQ(form->cboDrives->ItemIndex(), 0);
  EXPECT_EQ(form->SelectedDrive(), &form->Drives()[0]);
  // A positive supported count is why activation raises no message here.
  EXPECT_GT(form->supportedCount, 0);
  EXPECT_TRUE(form->formCreated);
  EXPECT_TRUE(form->notYetActivated);
  form->FormActivate();
  EXPECT_TRUE(dialogs.empty());
  // Device-change messages pass through the window's replacement procedure.
  EXPECT_TRUE(static_cast<bool>(form->oldWindowProc));
}

// Each user language ID picks a text block base; IDs not in the form's table, such as 0x0000 and
// 0xFFFF, get 30000, the same block as the first case.
TEST_F(AppTest, LanguageBlockFollowsTheUserLanguage) {
  struct Case {
    uint16_t language;
    uint16_t base;
  };
  const Case cases[] = {
      {0x0409, 30000}, {0x0809, 30000}, {0x0804, 32000}, {0x0004, 32000}, {30724, 32000},
      {0x1004, 30000}, {0x0404, 31000}, {0x0C04, 31000}, {31748, 31000}, {0x1404, 30000},
      {0x0405, 46000}, {0x0406, 34000}, {0x0407, 38000}, {0x0C07, 38000}, {0x040A, 44000},
      {0x0C0A, 44000}, {0x040C, 37000}, {0x0410, 39000}, {0x0411, 33000}, {0x0412, 49000},
      {0x0413, 35000}, {0x0813, 35000}, {0x0415, 41000}, {0x0416, 42000}, {0x0816, 42000},
      {0x0419, 43000}, {0x041F, 30000}, {0x0000, 30000}, {0xFFFF, 30000},
  };
  apptest::UseMachine("demo");
  Start();
  // The form is built once and SelectLanguage is called again for each case, so switching blocks
  // after start is checked too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    form->SelectLanguage(c.language);
    EXPECT_EQ(form->languageBase, c.base);
    // Every block that can be chosen holds every text.
    for (int n : {1, 13, 32, 55, 73}) EXPECT_FALSE(form->Text(n).empty()) << "text " << n;
  }
}

// Text 49 is the scan caption shown in lbScanW, so finding the fragment there shows the block
// matched the user language and the text came out as UTF-8.
TEST_F(AppTest, TextsComeInTheUsersLanguageAsUnicode) {
  struct Case {
    uint16_t language;
    const char* fragmentOfText49;  // "Diagnostic scan" in the block
  };
  const Case cases[] = {
      {0x0409, "Diagnostic scan"},
      {0x0419, "\xD0\x94\xD0\xB8\xD0\xB0\xD0\xB3\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82"},  // "Диагност"
      {0x0804, "\xE8\xAF\x8A\xE6\x96\xAD"},                                          // "诊断"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    apptest::UseMachine("demo");
    // The language is set after UseMachine and before Start, so the form reads it while it is
    // built.
    sim::Current().system.version.userLanguage = c.language;
    Start();
    EXPECT_NE(form->lbScanW->Caption.get().find(c.fragmentOfText49), std::string::npos)
        << form->lbScanW->Caption.get();
    // Destroying the form lets the next case start a new window on a newly loaded machine.
    form.reset();
  }
}

TEST_F(AppTest, ControlsGetTheirTextsAndLocalisedControlsAreArranged) {
  apptest::UseMachine("demo");
  sim::Current().system.version.userLanguage = 0x0410;  // Italian: the scan caption wraps
  Start();
  // Hints, menu captions and grid headers all take their texts from the selected block by number.
  EXPECT_EQ(form->btnTab[1]->Hint, form->Text(1));
  EXPECT_EQ(form->btnTab[6]->Hint, form->Text(49));
  EXPECT_EQ(form->Label44->Hint, form->Text(27));
  EXPECT_EQ(form->pmCancel->Caption, form->Text(46));
  EXPECT_EQ(form->StringGrid1->Cell(4, 0), form->Text(60));
  EXPECT_TRUE(form->lbScanW->WordWrap);
  EXPECT_EQ(form->lbScanW->Left, 327);
  EXPECT_EQ(form->lbScanW->Top, 159);
  // Centred captions and stacked information texts.
  EXPECT_EQ(form->lbFormatW->Left, form->imgT2h->Left + (form->imgT2h->Width - form->lbFormatW->Width) / 2);
  // Labels 2 to 7 each sit 10 pixels below the bottom of the label before them.
  for (int i = 2; i <= 7; ++i)
    EXPECT_EQ(form->lbInfo[i]->Top, form->lbInfo[i - 1]->Top + form->lbInfo[i - 1]->Height + 10);
  EXPECT_GT(form->lbInfo[1]->Height, 17) << "the long first text wraps onto several lines";
}

TEST(MessageText, WrapsAtSixtyColumnsAtTheLastBreakCharacter) {
  const std::string text(
      "Attention! The remaining life of your SSD is limited. Please back up your data "
      "immediately and replace it with a new SSD. For the latest information about the "
      "Quorvan SSD series, please refer to the product pages.");
  ASSERT_GE(text.size(), 200u);
  // WrapMessage adds line feeds so no line is over 60 characters, breaking after the last space,
  // full stop, hyphen or colon that still fits.
  const std::string wrapped = WrapMessage(text);
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at each line feed; the text after the last one is pushed after the loop.
  for (size_t end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(wrapped.substr(start, end - start));
  lines.push_back(wrapped.substr(start));
  EXPECT_GE(lines.size(), 4u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 60u) << line;
    const char last = line.back();
    // Only lines before the last must end at a break character, which stays at the end of its
    // line.
    if (&line != &lines.back()) {
      EXPECT_TRUE(last == ' ' || last == '.' || last == '-' || last == ':') << line;
    }
    joined += line;
  }
  // Joining the lines with nothing between them gives back the input, so the wrap only inserts
  // line feeds and drops nothing.
  EXPECT_EQ(joined, text) << "only line feeds are added";
}

TEST(MessageText, WrapKeepsLongWordsLineFeedsAndCountsCharactersNotBytes) {
  const std::string word(70, 'x');
  // The 70-character word cannot fit and stays whole on its own line; the breaks come after the
  // spaces on either side of it.
  EXPECT_EQ(WrapMessage("a " + word + " b"), "a \n" + word + " \nb");
  // A line feed already in the text is kept, and no other is added.
  EXPECT_EQ(WrapMessage("one\ntwo"), "one\ntwo");
  // 58 characters, 56 of them Cyrillic letters of two bytes each, fit on one line.
  std::string cyrillic;
  for (int i = 0; i < 56; ++i) cyrillic += "\xD0\x96";
  // 56 two-byte letters plus " x" are 114 bytes but 58 characters, so the string would wrap if
  // bytes were counted and stays on one line because characters are.
  EXPECT_EQ(WrapMessage(cyrillic + " x"), cyrillic + " x");
}

TEST_F(AppTest, QuestionsAndInformationBoxes) {
  apptest::UseMachine("demo");
  Start();
  struct Case {
    const char* label;
    int kind;
    std::string yes, no;
    int answer;
    bool result;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"question, first button", kQuestion, "", "", ui::TTaskDialog::FirstButton, true, {"Yes", "No"}},
      {"question, No", kQuestion, "", "", ui::TTaskDialog::FirstButton + 1, false, {"Yes", "No"}},
      {"question, closed", kQuestion, "", "", IDCANCEL, false, {"Yes", "No"}},
      {"question with captions", kQuestion, "Continue", "Cancel", ui::TTaskDialog::FirstButton, true, {"Continue", "Cancel"}},
      {"information", kInformation, "", "", ui::TTaskDialog::FirstButton, false, {"OK"}},
      {"error", kError, "", "", ui::TTaskDialog::FirstButton, false, {"OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dialogs.clear();
    // answers holds the button the simulated dialog returns; FirstButton stands for the first
    // button, FirstButton + 1 for the second.
    answers = {c.answer};
    // Empty captions fall back to Yes and No; only a question answered with its first button
    // returns true, while information and error boxes return false with their single OK.
    EXPECT_EQ(form->ShowMessageBox("Some text.", 1, c.no, c.yes, c.kind), c.result);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Buttons, c.buttons);
    // Errors take text 39 as title, questions and information text 37.
    EXPECT_EQ(dialogs[0].Title, form->Text(c.kind == kError ? 39 : 37));
  }
  dialogs.clear();
  // Kind 7 is none of the three kinds, so nothing is shown and false comes back.
  EXPECT_FALSE(form->ShowMessageBox("Some text.", 1, "", "", 7));
  EXPECT_TRUE(dialogs.empty()) << "an unknown kind shows nothing";
}

TEST_F(AppTest, AutorunIsWrittenQuotedAndReadInBothForms) {
  apptest::UseMachine("demo");
  Start();
  auto& registry = sim::Current().system.registry;
  const std::string run = "hkcu\\software\\microsoft\\windows\\currentversion\\run";
  const std::string path = "C:\\Program Files\\Kestrel\\kestrel.exe";

  EXPECT_EQ(form->ReadAutorun(), "");
  ASSERT_TRUE(form->EnableAutorun(path));
  const auto& stored = registry[run]["kestrel"].data;
  // The stored bytes are a quote, the path, a quote and a terminating NUL that is part of the
  // value's data.
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "\"" + path + "\"" + std::string(1, '\0'));
  EXPECT_FALSE(form->ReadAutorun().empty());

  // The menu item follows: on shows image 1, off no image.
  form->pmCancel->ImageIndex = -1;
  // pmCancelClick toggles autorun: with no image it enables and shows image 1, and a second click
  // disables it, removing the value.
  form->pmCancelClick(nullptr);
  EXPECT_EQ(form->pmCancel->ImageIndex, 1);
  form->pmCancelClick(nullptr);
  EXPECT_EQ(form->pmCancel->ImageIndex, -1);
  EXPECT_EQ(registry[run].count("kestrel"), 0u);
  // DisableAutorun returns false when the value is already absent.
  EXPECT_FALSE(form->DisableAutorun()) << "nothing left to delete";

  // A value written unquoted by an older version still counts as on at start.
  const std::string unquoted = path;
  registry[run]["kestrel"] = {REG_SZ, std::vector<uint8_t>(unquoted.begin(), unquoted.end())};
  registry[run]["kestrel"].data.push_back(0);
  // PathOf yields the bare path for the unquoted value too.
  EXPECT_EQ(autorun::PathOf(form->ReadAutorun()), path);
  form.reset();
  // The new form reads the value at start, so the menu item shows image 1 and the window is set to
  // minimise on activation.
  Start();
  EXPECT_EQ(form->pmCancel->ImageIndex, 1);
  EXPECT_TRUE(form->minimiseOnActivate);

  // Without the Run key the switch stays as it was.
  registry.erase(run);
  // With the whole key gone, reading gives an empty string, both writes fail, and a click leaves
  // the image at -1 because enabling failed.
  EXPECT_EQ(form->ReadAutorun(), "");
  EXPECT_FALSE(form->EnableAutorun(path));
  EXPECT_FALSE(form->DisableAutorun());
  form->pmCancel->ImageIndex = -1;
  form->pmCancelClick(nullptr);
  EXPECT_EQ(form->pmCancel->ImageIndex, -1);
}

TEST_F(AppTest, ClosingAMessageBoxDoesNotActivateTheWindowAgain) {
  apptest::UseMachine("demo");
  Start();
  form->Show();
  SetForegroundWindow(form->Handle());
  // Pumping lets the first activation finish before the tab changes, so only the question's
  // closing is tested.
  apptest::Pump(300);
  form->ShowTab(3);
  apptest::Settle(*form);
  // Counting from here leaves out any dialog shown earlier.
  const size_t before = dialogs.size();
  form->ShowMessageBox("A question?", 1, "", "", kQuestion);
  apptest::Pump(300);
  EXPECT_EQ(form->currentTab, 3) << "the window went back to the first page";
  EXPECT_EQ(dialogs.size(), before + 1) << "only the question was shown";
}

// The language is chosen before the first refresh, so its warning comes in the user's words.
TEST_F(AppTest, FirstRefreshWarnsInTheUsersLanguage) {
  // With the reserved-space answer removed, life comes from attribute 0xAD, whose raw count of
  // 3300 makes the first refresh warn.
  apptest::UseMachine(apptest::DemoWith([](json& machine) {
    json& disk = machine["disks"][0];
    disk["identify"]["model"] = "QUORVAN ZR-256T3R";  // life from the wear count
    disk["vendor"].erase("reservedSpace");
    for (json& attribute : disk["smart"]["attributes"])
      if (attribute["id"] == "0xAD") attribute["raw"] = 3300;
    // The language is put into the machine's description, so it is in place before Start; 38000 is
    // the block the language table gives for 0x0407.
    machine["os"]["userLanguage"] = 0x0407;
  }));
  Start();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(form->languageBase, 38000);
  // The warning's opening matches text 12 of the chosen block, and the English opening is absent.
  EXPECT_EQ(dialogs[0].Instruction.substr(0, 30), form->Text(12).substr(0, 30));
  EXPECT_EQ(dialogs[0].Instruction.find("Attention!"), std::string::npos);
}

// The tray icon is added once the window has painted its first face, not before; a start
// from the Run key hides the window on its first activation, and the icon that brings it
// back is there all the same.
TEST_F(AppTest, TrayIconFollowsTheFirstPaintAlsoWhenTheStartHidesTheWindow) {
  // Runs once as a plain start and once with the quoted path under the Run key, which counts as
  // autorun at start.
  for (const bool fromRunKey : {false, true}) {
    SCOPED_TRACE(fromRunKey ? "started from the Run key" : "started by the user");
    apptest::UseMachine("demo");
    if (fromRunKey) {
      const std::string value = "\"C:\\Program Files\\Kestrel\\kestrel.exe\"";
      auto& entry = sim::Current()
                        .system.registry["hkcu\\software\\microsoft\\windows\\currentversion\\run"]
                                        ["kestrel"];
      entry = {REG_SZ, std::vector<uint8_t>(value.begin(), value.end())};
      entry.data.push_back(0);
    }
    Start();
    // Right after Start, before Show, the icon is still disabled.
    EXPECT_FALSE(form->RzTrayIcon1.Enabled) << "the icon came before the window's first paint";
    form->Show();
    // PumpUntil pumps messages until the first paint has enabled the icon; the check fails if that
    // never happens.
    EXPECT_TRUE(apptest::PumpUntil([&] { return form->RzTrayIcon1.Enabled.get(); }));
    apptest::Pump(300);  // the first activation
    // Started from the Run key, the first activation hides the window and leaves the icon;
    // otherwise the window stays visible.
    EXPECT_EQ(form->RzTrayIcon1.AppHidden(), fromRunKey);
    EXPECT_EQ(IsWindowVisible(form->Handle()) != FALSE, !fromRunKey);
    form.reset();
  }
}
