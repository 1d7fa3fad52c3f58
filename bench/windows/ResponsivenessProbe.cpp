// The responsiveness probe (bench/responsiveness.sh): finds Kestrel's main window, sends it
// WM_NULL every 20 ms for the given seconds and prints each time one went unanswered for
// over 100 ms, then (last line) the longest, and when. A window whose thread is busy elsewhere answers nothing until it is
// back in its message loop, so that time is the longest the user saw it frozen.
//   responsiveness-probe.exe SECONDS [WAIT_SECONDS]
// WAIT_SECONDS: how long to look for the window first (default 60). Exit code 2 when it never
// appeared.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HWND FindKestrel(double waitSeconds) {
  const double until = Now() + waitSeconds;
  for (;;) {
    if (HWND window = FindWindowA("TfrmMainForm", "Kestrel")) return window;
    if (Now() > until) return nullptr;
    Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: responsiveness-probe SECONDS [WAIT_SECONDS]\n");
    return 1;
  }
  const double seconds = std::atof(argv[1]);
  HWND window = FindKestrel(argc > 2 ? std::atof(argv[2]) : 60);
  if (!window) {
    std::fprintf(stderr, "responsiveness-probe: no Kestrel window\n");
    return 2;
  }
  const double start = Now();
  const double end = start + seconds;
  double longest = 0, longestAt = 0;
  int probes = 0, over100 = 0;
  bool unanswered = false;
  for (double sent = Now(); sent < end; sent = Now()) {
    // Waits at most until the run ends: a window that never answers again is measured to there.
    const UINT waitMs = static_cast<UINT>((end - sent) * 1000) + 1;
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, waitMs, &result) != 0;
    if (!answered && !IsWindow(window)) break;  // the program ended
    const double took = Now() - sent;
    ++probes;
    if (took > 0.1) {
      ++over100;
      std::printf("unanswered %.0f ms from %.2f s\n", took * 1000, sent - start);
    }
    if (took > longest) {
      longest = took;
      longestAt = sent - start;
    }
    unanswered = !answered;
    const double next = sent + 0.020;
    const double left = next - Now();
    if (left > 0) Sleep(static_cast<DWORD>(left * 1000));
  }
  std::printf("longest unanswered: %.0f ms at %.2f s (%d probes, %d over 100 ms%s)\n",
              longest * 1000, longestAt, probes, over100,
              unanswered ? ", still unanswered at the end" : "");
  return 0;
}
