// The diagnostic scan (DiagnosticScan.h).
//
// The library belongs to the program's own installation, not to the machine it inspects, so
// it is loaded by the system's loader in every build, the simulated one included.
#include "app/maintenance/DiagnosticScan.h"

#include <cmath>
#include <cstdio>

#include "ui/Utf8.h"

using namespace ui;

namespace {

constexpr char kLibraryName[] = "SpeedTestDll.dll";
constexpr TColor kActive = 0xFFFF00, kInactive = 3552822, kProgress = 65280,
                 kTransition = 0x800000, kPass = 65280, kWhite = 0xFFFFFF;
constexpr int kSpeedFontHeight = 20;  // the speeds' font when they fit

using StartProc = unsigned char(__cdecl*)(const wchar_t* volumeRoot);
using StatusProc = unsigned char(__cdecl*)(speedtest::StatusRecord* status);
using StopProc = unsigned char(__cdecl*)();

template <typename Proc>
Proc Entry(HMODULE library, const char* name) {
  return library ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                 : nullptr;
}

void Colour(TCircularProgress* ring, TColor active, TColor inactive, TColor progress,
            TColor transition) {
  ring->ActiveSegmentColor = active;
  ring->InactiveSegmentColor = inactive;
  ring->ProgressColor = progress;
  ring->TransitionColor = transition;
}

void AllGreen(TCircularProgress* ring) { Colour(ring, kPass, kPass, kPass, kPass); }

void Centre(TLabel* label, const TCircularProgress* ring) {
  label->Left = ring->Left + (ring->Width - label->Width) / 2;
}

// A state label inside its ring: text, colour, centred.
void State(TLabel* label, const TCircularProgress* ring, const char* text, TColor colour) {
  label->Font.Color = colour;
  label->Caption = text;
  Centre(label, ring);
}

// A ring position from a figure of the library, kept to 0 ... 100 whatever it reports
// (a broken library may send anything, NaN included).
int RingPosition(double value) {
  if (!(value > 0)) return 0;
  return value >= 100 ? 100 : static_cast<int>(std::trunc(value));
}

// A speed label inside the free disc of its ring: the largest font, from the designed one
// down, whose text's box fits the disc (a fast drive's "99999.9 MB/s" included), centred.
void FitInRing(TLabel* label, const TCircularProgress* ring, int largestFont) {
  const double radius = ring->InnerRadius() - 2;  // a little air before the segments
  for (int height = largestFont; height >= 8; --height) {
    label->Font.Height = height;  // AutoSize measures the caption again
    const double halfWidth = label->Width / 2.0, halfHeight = label->Height / 2.0;
    if (halfWidth * halfWidth + halfHeight * halfHeight <= radius * radius) break;
  }
  label->Left = ring->Left + (ring->Width - label->Width) / 2;
  label->Top = ring->Top + (ring->Height - label->Height) / 2;
}

std::string Speed(double mbs) {
  char text[32];
  std::snprintf(text, sizeof(text), "%5.1f MB/s", mbs);
  return text;
}

}  // namespace

DiagnosticScan::DiagnosticScan(ActionWindow& window, const std::string& programFolder)
    : window_(window), libraryPath_(programFolder + kLibraryName) {
  timer.Name = "tmrSpeed";
  timer.OnTimer = [this](TObject*) { Poll(); };
}

void DiagnosticScan::Click() {
  if (controls.click->Tag == 1) {
    Stop();
    Reset();
    return;
  }
  // A rescan rebuilding the list, or another action, lets no scan start: the selection may
  // name a record being replaced.
  if (!window_.ActionMayStart()) return;
  // The chosen drive's record belongs to the shown list: what the scan needs of it is taken
  // before anything may replace that list.
  const _HARD_DRIVE* selected = window_.SelectedDrive();
  const bool listedWithVolume = selected && !selected->VolumeRoots.empty();
  if (listedWithVolume) target = TargetOf(*selected);
  controls.click->Tag = 1;
  controls.caption->Caption = window_.Text(51);
  window_.ArrangeLocalisedControls();
  for (TCircularProgress* ring : {controls.read, controls.write}) {
    ring->Position = 0;
    Colour(ring, kActive, kInactive, kProgress, kTransition);
  }
  controls.readSpeed->Visible = false;
  controls.writeSpeed->Visible = false;
  window_.SetBusyOperation(kScanRead);
  window_.SetActionsBusy(true);

  // The test file is written to the chosen drive's first volume as it is found right now,
  // never to the letter of a list that may be out of date.
  auto refuse = [this](bool noVolume) {
    if (noVolume) window_.ShowMessageBox(window_.Text(71), 71, "", "", kInformation);
    Reset();
  };
  if (!listedWithVolume) return refuse(true);
  _HARD_DRIVE found;
  if (!window_.ReconfirmTarget(target, found)) return refuse(false);  // its message was shown
  if (found.VolumeRoots.empty()) return refuse(true);
  // The first four characters of the root ("D:\" and its zero), widened; always terminated,
  // whatever the entry holds.
  wchar_t root[5] = {};
  const std::string& first = found.VolumeRoots[0];
  for (size_t i = 0; i < 4 && i < first.size(); ++i)
    root[i] = static_cast<wchar_t>(static_cast<unsigned char>(first[i]));

  const int started = StartLibrary(root);
  if (started == 1) {
    timer.Enabled = true;
    controls.read->Enabled = true;
    controls.read->Position = 0;
    controls.write->Position = 0;
    State(controls.readState, controls.read, "SCANNING", kWhite);
    State(controls.writeState, controls.write, "WAITING", kWhite);
  } else if (started == 0) {
    window_.ShowMessageBox(window_.Text(70), 70, "", "", kInformation);
    Reset();
  } else {
    // Without the library nothing runs: say so instead of waiting for a scan that never
    // reports.
    window_.ShowMessageBox(window_.Text(74), 74, "", "", kError);
    Reset();
  }
}

void DiagnosticScan::Reset() {
  window_.SetBusyOperation(kIdle);
  for (TCircularProgress* ring : {controls.read, controls.write}) {
    ring->Position = 0;
    ring->Enabled = false;
    ring->InactiveSegmentColor = kInactive;
  }
  State(controls.readState, controls.read, "STOP", kWhite);
  State(controls.writeState, controls.write, "STOP", kWhite);
  controls.click->Tag = 0;
  controls.caption->Font.Color = kWhite;
  controls.caption->Caption = window_.Text(49);
  window_.ArrangeLocalisedControls();
  window_.SetActionsBusy(false);
  timer.Enabled = false;
}

void DiagnosticScan::Poll() {
  timer.Enabled = false;
  speedtest::StatusRecord status{0, 0, 0};
  const int result = PollLibrary(status);
  const double progress = status.progress;
  TCircularProgress *read = controls.read, *write = controls.write;
  if (result == 1) {
    if (progress > 50) {
      State(controls.readState, read, "PASS", kPass);
      read->Position = 100;
      AllGreen(read);
      write->Enabled = true;
      write->Position = RingPosition((progress - 50) * 2);
      window_.SetBusyOperation(kScanWrite);
      controls.writeState->Caption = "SCANNING";
    } else {
      read->Position = RingPosition(progress * 2);
      controls.writeState->Font.Color = kWhite;
      controls.writeState->Caption = "WAITING";
    }
    Centre(controls.writeState, write);
    timer.Enabled = true;
    return;
  }
  if (result != 0) return;  // stalled: the user cancels

  if (progress == 100 && status.readMBs > 0) {
    controls.readSpeed->Caption = Speed(status.readMBs);
    controls.writeSpeed->Caption = Speed(status.writeMBs);
    FitInRing(controls.readSpeed, read, kSpeedFontHeight);
    FitInRing(controls.writeSpeed, write, kSpeedFontHeight);
    controls.readSpeed->Visible = true;
    controls.writeSpeed->Visible = true;
    FreeLibrary(library);
    library = nullptr;
    State(controls.readState, read, "PASS", kPass);
    State(controls.writeState, write, "PASS", kPass);
    for (TCircularProgress* ring : {read, write}) {
      ring->Position = 100;
      AllGreen(ring);
    }
  } else {
    State(controls.readState, read, "STOP", kWhite);
    State(controls.writeState, write, "STOP", kWhite);
    for (TCircularProgress* ring : {read, write}) {
      ring->Position = 0;
      ring->InactiveSegmentColor = kInactive;
    }
  }
  window_.SetBusyOperation(kIdle);
  read->Enabled = false;
  write->Enabled = false;
  controls.click->Tag = 0;
  controls.caption->Caption = window_.Text(49);
  window_.ArrangeLocalisedControls();
  timer.Enabled = false;
  window_.SetActionsBusy(false);
}

int DiagnosticScan::StartLibrary(const wchar_t* volumeRoot) {
  if (library) FreeLibrary(library);  // an instance is never used for a second scan
  // Full path, and only the system folder besides the library's own for what it needs.
  library = LoadLibraryExW(Utf16(libraryPath_).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const auto start = Entry<StartProc>(library, "SpeedTestStart");
  if (!start) {
    if (library) FreeLibrary(library);
    library = nullptr;
    return -1;
  }
  return start(volumeRoot) != 0 ? 1 : 0;
}

int DiagnosticScan::PollLibrary(speedtest::StatusRecord& status) {
  const auto poll = Entry<StatusProc>(library, "SpeedTestStatus");
  return poll ? poll(&status) : -1;
}

void DiagnosticScan::Stop() {
  if (const auto stop = Entry<StopProc>(library, "SpeedTestStop")) stop();
  if (library) FreeLibrary(library);
  library = nullptr;
}
