#!/usr/bin/env bash
# Sets up the machine and runs every test: builds the native, sanitize (AddressSanitizer and
# UBSan), win64 and win32 presets; runs the native suite plain and under the sanitizers, the
# Windows suites under Wine (64-bit, and 32-bit under Wow64, in one prefix); the end-to-end
# scripts with real input on a virtual display (control gallery, main window, secure-format
# guards, diagnostic scan, firmware update; screenshots in artifacts/); kestrel-cli's metrics
# through promtool, node_exporter and Prometheus; the release packages installed and
# started under Wine; each fuzz target briefly (tools/fuzz.sh runs them longer); and
# kestrel-cli-linux (the native build's) in QEMU against emulated ATA disks and NVMe
# controllers. Each step prints its time. The QEMU check uses one core and runs beside the
# Windows steps, which wait on Wine and on windows more than they compute; its output
# follows theirs.
#   tools/test.sh [STEP]   STEP: run only the steps whose title is STEP, or, when none is,
#                          those whose title contains it ("gallery", "build win64");
#                          they use what the builds before them made.
#   tools/test.sh --list   the steps' titles
set -euo pipefail
cd "$(dirname "$0")/.."
chosen=${1:-}
if [ "$chosen" = --list ]; then
  listing=1
else
  listing=0
  tools/setup.sh
  # A whole title chooses that step alone, even when it is part of another one's.
  exact=0
  [ -n "$chosen" ] && "$0" --list | grep -qixF -- "$chosen" && exact=1
fi
jobs=$(nproc)
status=0
started=$SECONDS
step_started=$SECONDS
ran=0
runs() {  # runs TITLE: whether the step of that title is to run
  [ "$listing" = 0 ] || return 1
  [ -n "$chosen" ] || return 0
  if [ "$exact" = 1 ]; then [ "${1,,}" = "${chosen,,}" ]; else [[ "${1,,}" == *"${chosen,,}"* ]]; fi
}
# step TITLE: ends the step before (with its time) and names the next; false when the next
# is not to run (another was chosen, or only the titles are listed).
step() {
  [ -z "${step_title:-}" ] || echo "   ($((SECONDS - step_started)) s)"
  step_title=""
  [ "$listing" = 0 ] || [ -z "$1" ] || echo "$1"
  [ -n "$1" ] && runs "$1" || return 1
  step_title=$1
  step_started=$SECONDS
  ran=$((ran + 1))
  echo "== $step_title"
}

for preset in native sanitize win64 win32; do
  if step "build $preset"; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs" >/dev/null
  fi
done

external="external: kestrel-cli-linux in QEMU against emulated ATA disks and NVMe controllers"
if runs "$external"; then
  qemu_log=$(mktemp)
  trap 'rm -f "$qemu_log"' EXIT
  tests/external/qemu-check.sh >"$qemu_log" 2>&1 &
  qemu=$!
  qemu_started=$SECONDS
fi

if step "native tests"; then ctest --preset native -j"$jobs" || status=1; fi
if step "fleet metrics: promtool on every machine, node_exporter and Prometheus on 127.0.0.1"; then tests/metrics/prometheus-check.sh build/native/cli/kestrel-cli || status=1; fi
if step "native tests under AddressSanitizer and UBSan"; then ctest --preset sanitize -j"$jobs" || status=1; fi
if step "Windows tests under Wine"; then ctest --preset win64 || status=1; fi
if step "32-bit Windows tests under Wine"; then ctest --preset win32 || status=1; fi
if step "end-to-end under Wine: the control gallery"; then tests/e2e/gallery.sh || status=1; fi
if step "end-to-end under Wine: the main window (start, tray, second start, languages)"; then tests/e2e/shell.sh || status=1; fi
if step "end-to-end under Wine: the secure format refuses the system disk and names the drive it asks about"; then tests/e2e/format-guard.sh || status=1; fi
if step "end-to-end under Wine: the main window by keyboard (Tab, Enter, Space, Esc, Alt+F4)"; then tests/e2e/keyboard.sh || status=1; fi
if step "end-to-end under Wine: a worn drive chosen by keyboard keeps its warning open"; then tests/e2e/worn-drive-keys.sh || status=1; fi
if step "end-to-end under Wine: a drive whose life drops raises an alert (balloon, history)"; then tests/e2e/alerts.sh || status=1; fi
if step "end-to-end under Wine: the main window at 96, 144 and 192 DPI, read back by OCR"; then tests/e2e/dpi.sh || status=1; fi
if step "end-to-end under Wine: a generated week of history, the temperature tile clicked, the graph's time axis read by OCR"; then tests/e2e/history-graph.sh || status=1; fi
if step "end-to-end under Wine: the diagnostic scan with the real speed-test library"; then tests/e2e/diagnostic.sh || status=1; fi
if step "end-to-end under Wine: the drive's short self-test started from its page, progress and pass read back"; then tests/e2e/selftest.sh || status=1; fi
if step "end-to-end under Wine: a firmware update against the stand-in service, the tool started"; then tests/e2e/firmware.sh || status=1; fi
if step "release: installer and portable archive, installed and started under Wine"; then { tools/package.sh >/dev/null && tests/e2e/release.sh; } || status=1; fi

if step "$external"; then
  qemu_status=0
  wait "$qemu" || qemu_status=$?
  cat "$qemu_log"
  echo "   (started beside the Windows steps; ended after $((SECONDS - qemu_started)) s)"
  [ "$qemu_status" = 0 ] || status=1
fi

if step "fuzzers (short run)"; then tools/fuzz.sh "${KESTREL_FUZZ_SECONDS:-15}" || status=1; fi
step "" || true
[ "$listing" = 0 ] || exit 0
[ "$ran" -gt 0 ] || { echo "no step is titled or contains \"$chosen\" (tools/test.sh --list)"; exit 1; }
echo "== all steps: $((SECONDS - started)) s"
exit $status
