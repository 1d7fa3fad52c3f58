// Helpers of the main window's tests: a simulated machine (embedded name or fixture text),
// the window built on it as the program builds it, and every message box answered by a
// script and recorded.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MainForm.h"
#include "platform/sim/Machine.h"
#include "ui/Application.h"
#include "ui/TaskDialog.h"

namespace apptest {

// A name of the embedded machines ("demo") or fixture JSON text ("{...}").
inline void UseMachine(const std::string& nameOrJson) {
  if (!nameOrJson.empty() && nameOrJson[0] == '{') sim::SetCurrent(sim::ParseMachine(nameOrJson));
  else sim::LoadMachine(nameOrJson);
}

// The demo PC as fixture text, changed by `edit` first.
inline std::string DemoWith(const std::function<void(nlohmann::json& machine)>& edit) {
  nlohmann::json machine = nlohmann::json::parse(*sim::EmbeddedMachine("demo"));
  edit(machine);
  return machine.dump();
}

// The demo PC whose first disk is a T3R that rejects the reserved-space read (its health
// comes from attribute AD), changed further by `edit`.
inline std::string T3rWithoutReservedSpace(const std::function<void(nlohmann::json& disk)>& edit) {
  return DemoWith([&](nlohmann::json& machine) {
    nlohmann::json& disk = machine["disks"][0];
    disk["identify"]["model"] = "QUORVAN ZR-256T3R";
    disk["vendor"].erase("reservedSpace");
    edit(disk);
  });
}

// A fixture disk's S.M.A.R.T. attribute by its id text ("AD").
inline nlohmann::json& AttributeOf(nlohmann::json& disk, const char* id) {
  for (nlohmann::json& attribute : disk["smart"]["attributes"])
    if (attribute["id"] == id) return attribute;
  throw std::runtime_error(std::string("no attribute ") + id);
}

// The user languages of the fifteen blocks of the string table.
constexpr uint16_t kLanguages[] = {0x0409, 0x0404, 0x0804, 0x0411, 0x0406, 0x0413, 0x040C, 0x0407,
                                   0x0410, 0x0415, 0x0416, 0x0419, 0x040A, 0x0405, 0x0412};

// The answer that presses a message box's second button.
constexpr int kSecondButton = ui::TTaskDialog::FirstButton + 1;

// Pumps messages for a while (timers, posted activation, painting).
inline void Pump(int milliseconds) {
  const DWORD start = GetTickCount();
  do {
    ui::Application->ProcessMessages();
    Sleep(5);
  } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

// Pumps until `done` holds, at most `limitMs`: animations and deferred rescans run on timers
// that a loaded machine serves late.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(limitMs)) return false;
    Pump(20);
  }
  return true;
}

// Pumps until the window's drive work is done: nothing queued or running on any drive lane
// and every outcome delivered (a scan, a status refresh and what they lead to).
inline bool Settle(TfrmMainForm& form, int limitMs = 20000) {
  return PumpUntil([&] { return !form.lanes || form.lanes->Idle(); }, limitMs);
}

// The index in the drive list of the first drive whose model begins with `prefix`, or -1.
inline int IndexOfModel(TfrmMainForm& form, const std::string& prefix) {
  for (size_t i = 0; i < form.Drives().size(); ++i)
    if (form.Drives()[i].Identify.model.rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Application->Initialize();  // running again, should a test before have ended it
    ui::TTaskDialog::SetResponder([this](const ui::TTaskDialogShown& shown) {
      dialogs.push_back(shown);
      if (answers.empty()) return ui::TTaskDialog::FirstButton;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }

  void TearDown() override {
    if (form && ui::Application->MainForm == form.get()) ui::Application->MainForm = nullptr;
    form.reset();
    ui::TTaskDialog::SetResponder(nullptr);
    MSG quit;  // a construction that ended the program posted WM_QUIT; later tests go on
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Builds the window as the entry point does: construction, then FormCreate unless the
  // construction ended the program. The window is not shown.
  TfrmMainForm& Start(std::vector<std::string> arguments = {}) {
    form = std::make_unique<TfrmMainForm>(
        TfrmMainForm::StartInfo{std::move(arguments), programPath});
    if (!form->EndedDuringConstruction()) {
      ui::Application->MainForm = form.get();
      form->FormCreate();
      EXPECT_TRUE(Settle(*form)) << "the first scan and the first drive's reads never ended";
    }
    return *form;
  }

  // Texts of the message boxes shown so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs) texts.push_back(shown.Instruction);
    return texts;
  }

  std::unique_ptr<TfrmMainForm> form;
  std::vector<ui::TTaskDialogShown> dialogs;
  std::deque<int> answers;  // buttons to press, in order; the first button when empty
  std::string programPath = "C:\\Program Files\\Kestrel\\kestrel.exe";
};

}  // namespace apptest
