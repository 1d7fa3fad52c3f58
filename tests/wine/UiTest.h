// Helpers of the GUI tests: a shown form, real input through the system's queue, and pumping
// until something happened.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Form.h"

namespace uitest {

// Pumps messages until `done` holds or `milliseconds` passed; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(milliseconds)) return done();
    ui::Application->ProcessMessages();
    Sleep(5);
  }
  return true;
}

inline void Pump(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

inline void SendMouse(DWORD flags, POINT screen) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof(input));
}

inline POINT ToScreen(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  return point;
}

// Real mouse input at a point of a window's client area; pumps a little after each step so
// the window sees the moves in order.
inline void MoveMouse(HWND window, int x, int y) {
  SendMouse(0, ToScreen(window, x, y));
  Pump(60);
}

inline void Press(HWND window, int x, int y) {
  MoveMouse(window, x, y);
  SendMouse(MOUSEEVENTF_LEFTDOWN, ToScreen(window, x, y));
  Pump(60);
}

inline void Release(HWND window, int x, int y) {
  SendMouse(MOUSEEVENTF_LEFTUP, ToScreen(window, x, y));
  Pump(60);
}

inline void ClickAt(HWND window, int x, int y) {
  Press(window, x, y);
  Release(window, x, y);
}

inline void PressKey(WORD key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Pump(60);
}

// A form of its own for each test, shown in front and painted.
class FormTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<ui::TForm>("KestrelTestForm", "Kestrel test", 400, 300);
    ui::Application->MainForm = form.get();
  }
  void ShowForm() {
    form->Show();
    SetForegroundWindow(form->Handle());
    ASSERT_TRUE(PumpUntil([this] { return form->Visible(); }));
    MoveMouse(GetDesktopWindow(), 2, 2);  // start outside the form
  }
  void TearDown() override {
    ui::Application->MainForm = nullptr;
    form.reset();
    Pump(20);
  }
  std::unique_ptr<ui::TForm> form;
};

}  // namespace uitest
