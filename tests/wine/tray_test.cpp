// The tray icon hides the main form into the notification area and brings it back when the
// icon is clicked; an exception in a handler reaches the application's exception dialog.
#include <stdexcept>

#include "tests/wine/UiTest.h"
#include "ui/GlowButton.h"
#include "ui/Pictures.h"
#include "ui/TrayIcon.h"

namespace {

using namespace ui;
using uitest::FormTest;

class TrayTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    TBitmap icon;
    pictures::AppIcon(icon, 16);
    icons.Add(icon);
    tray = std::make_unique<TTrayIcon>();
    tray->Icons = &icons;
    tray->Hint = "Kestrel";
    tray->Enabled = true;
    ShowForm();
  }
  void TearDown() override {
    tray.reset();
    FormTest::TearDown();
  }
  TImageList icons{16, 16};
  std::unique_ptr<TTrayIcon> tray;
};

TEST_F(TrayTest, MinimiseHidesTheFormAndClickingTheIconRestoresIt) {
  Application->Minimize();
  tray->MinimizeApp();
  uitest::Pump(50);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(tray->AppHidden());

  // The shell tells the icon's window about the click with the icon's callback message.
  PostMessageA(tray->Handle(), TTrayIcon::CallbackMessage, 1, WM_LBUTTONUP);
  ASSERT_TRUE(uitest::PumpUntil([this] { return form->Visible(); }));
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_FALSE(tray->AppHidden());
}

TEST_F(TrayTest, RestoreFromTheProgramShowsTheFormAgain) {
  tray->MinimizeApp();
  uitest::Pump(50);
  ASSERT_FALSE(form->Visible());
  tray->RestoreApp();  // what the hidden "Restore" button does for a second start
  EXPECT_TRUE(uitest::PumpUntil([this] { return form->Visible(); }));
}

TEST_F(TrayTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  std::vector<std::string> shown;
  Application->OnException = [&](const std::string& text) { shown.push_back(text); };
  auto* button = new TGlowButton(form.get());
  button->SetBounds(10, 10, 85, 50);
  button->OnClick = [](TObject*) { throw std::runtime_error("Access violation"); };
  uitest::ClickAt(form->Handle(), 40, 30);
  Application->OnException = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>({"Access violation"}));
  EXPECT_TRUE(form->Visible());
}

}  // namespace

namespace {

TEST_F(TrayTest, RightClickOnTheIconOpensTheMenuAndRunsTheChosenItem) {
  TPopupMenu menu;
  menu.Images = &icons;
  std::vector<std::string> clicked;
  for (const char* name : {"pmCancel", "FWUpdate1", "CloseKestrel1"}) {
    menu.Add(name, name)->OnClick = [&](TObject* s) {
      clicked.push_back(static_cast<TMenuItem*>(s)->Name);
    };
  }
  menu.Items()[0]->ImageIndex = 0;
  tray->PopupMenu = &menu;
  // The keys wait in the queue until the menu's own loop reads them: the second item.
  SetForegroundWindow(tray->Handle());
  PostMessageA(tray->Handle(), TTrayIcon::CallbackMessage, 1, WM_RBUTTONUP);
  INPUT keys[6] = {};
  WORD codes[3] = {VK_DOWN, VK_DOWN, VK_RETURN};
  for (int i = 0; i < 6; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i / 2];
    keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(6, keys, sizeof(INPUT));
  EXPECT_TRUE(uitest::PumpUntil([&] { return !clicked.empty(); }));
  EXPECT_EQ(clicked, std::vector<std::string>({"FWUpdate1"}));
}

}  // namespace
