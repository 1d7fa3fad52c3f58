#include "ui/Timer.h"

#include <map>

#include <exception>

#include "ui/Application.h"

namespace ui {

namespace {
std::map<UINT_PTR, TTimer*>& Running() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}
UINT_PTR nextId = 0x1000;
}  // namespace

TTimer::TTimer(unsigned interval, bool enabled) {
  Interval = interval;
  Enabled = enabled;
}

TTimer::~TTimer() { Stop(); }

void TTimer::Stop() {
  if (!id_) return;
  KillTimer(Application->UtilityWindow(), id_);
  Running().erase(id_);
  id_ = 0;
}

// Any change restarts the count, as the VCL does.
void TTimer::Changed() {
  Stop();
  if (!Enabled || Interval == 0u) return;
  id_ = nextId++;
  SetTimer(Application->UtilityWindow(), id_, Interval, &TTimer::Tick);
  Running()[id_] = this;
}

void CALLBACK TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Running().find(id);
  if (it == Running().end()) return;
  TTimer* timer = it->second;
  try {
    if (timer->OnTimer) timer->OnTimer(timer);
  } catch (const std::exception& error) {
    Application->HandleException(error);
  }
}

}  // namespace ui
