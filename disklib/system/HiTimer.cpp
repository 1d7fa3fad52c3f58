#include "disklib/system/HiTimer.h"

#include "platform/os.h"

namespace {
HiTimer::MessagePump messagePump = nullptr;
}

void HiTimer::SetMessagePump(MessagePump pump) { messagePump = pump; }

HiTimer::HiTimer() {
  LARGE_INTEGER value;
  if (!os::QueryPerformanceFrequency(&value) || value.QuadPart <= 0) {
    noCounter = 1;
  } else {
    frequency = value.QuadPart;
    startCount = Counter();
    Stop();
    overhead = accumulated;
  }
  startCount = 0;
  lastCount = 0;
  accumulated = 0;
  cancelWait = 0;
}

HiTimer::~HiTimer() {
  if (Running()) Stop();
}

int64_t HiTimer::Counter() const {
  LARGE_INTEGER value;
  os::QueryPerformanceCounter(&value);
  return value.QuadPart;
}

void HiTimer::Start(bool reset) {
  if (noCounter) return;
  if (reset) Reset();
  startCount = Counter();
}

void HiTimer::Stop() {
  if (noCounter) return;
  lastCount = Counter();
  accumulated += lastCount - startCount - overhead;
  startCount = 0;
}

void HiTimer::Reset() {
  if (noCounter) return;
  if (Running()) Stop();
  accumulated = 0;
}

double HiTimer::ElapsedSeconds() {
  if (noCounter || !Running()) return 0;
  lastCount = Counter();
  return static_cast<double>(static_cast<long double>(lastCount - startCount - overhead) /
                             frequency);
}

double HiTimer::TotalSeconds() const {
  if (noCounter) return 0;
  if (Running())
    return static_cast<double>(
        static_cast<long double>(accumulated + lastCount - startCount - overhead) / frequency);
  return static_cast<double>(static_cast<long double>(accumulated) / frequency);
}

void HiTimer::WaitSeconds(double seconds) { WaitUntil(seconds, 1.0); }

void HiTimer::WaitMilliseconds(double milliseconds) { WaitUntil(milliseconds, 1000.0); }

// Without a counter no time can be measured, so a wait ends at once rather than spin
// until somebody cancels it.
void HiTimer::WaitUntil(double limit, double scale) {
  cancelWait = 0;
  if (noCounter) return;
  Start(true);
  while (ElapsedSeconds() * scale < limit && cancelWait != 1) {
    if (messagePump) {
      try {
        messagePump();
      } catch (...) {
        // A failing handler must not end the wait early.
      }
    }
  }
  Stop();
}
