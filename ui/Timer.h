// A window timer with the VCL's Interval, Enabled and OnTimer. It ticks on the thread that
// owns the user interface, while that thread pumps messages.
#pragma once

#include "ui/Property.h"
#include "ui/Types.h"

namespace ui {

class TTimer : public TObject, public ChangeSink {
 public:
  explicit TTimer(unsigned interval = 1000, bool enabled = true);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  std::string Name;
  Property<unsigned> Interval{this, 1000};
  Property<bool> Enabled{this, true};
  TNotifyEvent OnTimer;

  void Changed() override;

 private:
  static void CALLBACK Tick(HWND window, UINT msg, UINT_PTR id, DWORD time);
  void Stop();
  UINT_PTR id_ = 0;
};

}  // namespace ui
