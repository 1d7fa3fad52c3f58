// The diagnostic read/write scan: SpeedTestDll.dll from the program's folder runs the test on
// the drive's first volume in the background; the window polls it every 1.5 s and draws the
// read phase (progress 0 to 50) and the write phase (50 to 100) on its two rings.
//
// The library belongs to the program's own installation, not to the machine it inspects, so
// it is loaded by the system's loader in every build, the simulated one included.
#include <cmath>
#include <cstdio>

#include "app/MainForm.h"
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

void TfrmMainForm::lbScanClick(TObject*) {
  if (lbScan->Tag == 1) {
    StopSpeedTest();
    ResetSpeedTest();
    return;
  }
  // A rescan rebuilding the list, or another action, lets no scan start: the selection may
  // name a record being replaced.
  if (!ActionMayStart()) return;
  const DriveSnapshotPtr shown = driveList;  // keeps `selected` alive through the questions
  const _HARD_DRIVE* selected = SelectedDrive();
  lbScan->Tag = 1;
  lbScanW->Caption = Text(51);
  ArrangeLocalisedControls();
  for (TCircularProgress* ring : {pgRead, pgWrite}) {
    ring->Position = 0;
    Colour(ring, kActive, kInactive, kProgress, kTransition);
  }
  lbRSpeed->Visible = false;
  lbWSpeed->Visible = false;
  busyOperation = kScanRead;
  SetActionsBusy(true);

  // The test file is written to the chosen drive's first volume as it is found right now,
  // never to the letter of a list that may be out of date.
  auto refuse = [this](bool noVolume) {
    if (noVolume) ShowMessageBox(Text(71), 71, "", "", kInformation);
    ResetSpeedTest();
  };
  if (!selected || selected->VolumeRoots.empty()) return refuse(true);
  DriveTarget target = TargetOf(*selected);
  _HARD_DRIVE found;
  if (!ReconfirmTarget(target, found)) return refuse(false);  // its message was shown
  if (found.VolumeRoots.empty()) return refuse(true);
  // The first four characters of the root ("D:\" and its zero), widened; always terminated,
  // whatever the entry holds.
  wchar_t root[5] = {};
  const std::string& first = found.VolumeRoots[0];
  for (size_t i = 0; i < 4 && i < first.size(); ++i)
    root[i] = static_cast<wchar_t>(static_cast<unsigned char>(first[i]));

  const int started = StartSpeedTest(root);
  if (started == 1) {
    tmrSpeed.Enabled = true;
    pgRead->Enabled = true;
    pgRead->Position = 0;
    pgWrite->Position = 0;
    State(lbRRet, pgRead, "SCANNING", kWhite);
    State(lbWRet, pgWrite, "WAITING", kWhite);
  } else if (started == 0) {
    ShowMessageBox(Text(70), 70, "", "", kInformation);
    ResetSpeedTest();
  } else {
    // Without the library nothing runs: say so instead of waiting for a scan that never
    // reports.
    ShowMessageBox(Text(74), 74, "", "", kError);
    ResetSpeedTest();
  }
}

void TfrmMainForm::ResetSpeedTest() {
  busyOperation = kIdle;
  for (TCircularProgress* ring : {pgRead, pgWrite}) {
    ring->Position = 0;
    ring->Enabled = false;
    ring->InactiveSegmentColor = kInactive;
  }
  State(lbRRet, pgRead, "STOP", kWhite);
  State(lbWRet, pgWrite, "STOP", kWhite);
  lbScan->Tag = 0;
  lbScanW->Font.Color = kWhite;
  lbScanW->Caption = Text(49);
  ArrangeLocalisedControls();
  SetActionsBusy(false);
  tmrSpeed.Enabled = false;
}

void TfrmMainForm::tmrSpeedTimer(TObject*) {
  tmrSpeed.Enabled = false;
  speedtest::StatusRecord status{0, 0, 0};
  const int result = PollSpeedTest(status);
  const double progress = status.progress;
  if (result == 1) {
    if (progress > 50) {
      State(lbRRet, pgRead, "PASS", kPass);
      pgRead->Position = 100;
      AllGreen(pgRead);
      pgWrite->Enabled = true;
      pgWrite->Position = RingPosition((progress - 50) * 2);
      busyOperation = kScanWrite;
      lbWRet->Caption = "SCANNING";
    } else {
      pgRead->Position = RingPosition(progress * 2);
      lbWRet->Font.Color = kWhite;
      lbWRet->Caption = "WAITING";
    }
    Centre(lbWRet, pgWrite);
    tmrSpeed.Enabled = true;
    return;
  }
  if (result != 0) return;  // stalled: the user cancels

  if (progress == 100 && status.readMBs > 0) {
    lbRSpeed->Caption = Speed(status.readMBs);
    lbWSpeed->Caption = Speed(status.writeMBs);
    FitInRing(lbRSpeed, pgRead, kSpeedFontHeight);
    FitInRing(lbWSpeed, pgWrite, kSpeedFontHeight);
    lbRSpeed->Visible = true;
    lbWSpeed->Visible = true;
    FreeLibrary(speedLibrary);
    speedLibrary = nullptr;
    State(lbRRet, pgRead, "PASS", kPass);
    State(lbWRet, pgWrite, "PASS", kPass);
    for (TCircularProgress* ring : {pgRead, pgWrite}) {
      ring->Position = 100;
      AllGreen(ring);
    }
  } else {
    State(lbRRet, pgRead, "STOP", kWhite);
    State(lbWRet, pgWrite, "STOP", kWhite);
    for (TCircularProgress* ring : {pgRead, pgWrite}) {
      ring->Position = 0;
      ring->InactiveSegmentColor = kInactive;
    }
  }
  busyOperation = kIdle;
  pgRead->Enabled = false;
  pgWrite->Enabled = false;
  lbScan->Tag = 0;
  lbScanW->Caption = Text(49);
  ArrangeLocalisedControls();
  tmrSpeed.Enabled = false;
  SetActionsBusy(false);
}

int TfrmMainForm::StartSpeedTest(const wchar_t* volumeRoot) {
  if (speedLibrary) FreeLibrary(speedLibrary);  // an instance is never used for a second scan
  // Full path, and only the system folder besides the library's own for what it needs.
  speedLibrary = LoadLibraryExW(Utf16(programFolder + kLibraryName).c_str(), nullptr,
                                LOAD_WITH_ALTERED_SEARCH_PATH);
  const auto start = Entry<StartProc>(speedLibrary, "SpeedTestStart");
  if (!start) {
    if (speedLibrary) FreeLibrary(speedLibrary);
    speedLibrary = nullptr;
    return -1;
  }
  return start(volumeRoot) != 0 ? 1 : 0;
}

int TfrmMainForm::PollSpeedTest(speedtest::StatusRecord& status) {
  const auto poll = Entry<StatusProc>(speedLibrary, "SpeedTestStatus");
  return poll ? poll(&status) : -1;
}

void TfrmMainForm::StopSpeedTest() {
  if (const auto stop = Entry<StopProc>(speedLibrary, "SpeedTestStop")) stop();
  if (speedLibrary) FreeLibrary(speedLibrary);
  speedLibrary = nullptr;
}
