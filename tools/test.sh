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
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
status=0
started=$SECONDS
step_started=$SECONDS
step() {  # step TITLE: ends the step before (with its time) and names the next
  [ -z "${step_title:-}" ] || echo "   ($((SECONDS - step_started)) s)"
  step_title=$1
  step_started=$SECONDS
  [ -z "$step_title" ] || echo "== $step_title"
}

for preset in native sanitize win64 win32; do
  step "build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
done

qemu_log=$(mktemp)
trap 'rm -f "$qemu_log"' EXIT
tests/external/qemu-check.sh >"$qemu_log" 2>&1 &
qemu=$!
qemu_started=$SECONDS

step "native tests"
ctest --preset native -j"$jobs" || status=1
step "fleet metrics: promtool on every machine, node_exporter and Prometheus on 127.0.0.1"
tests/metrics/prometheus-check.sh build/native/cli/kestrel-cli || status=1
step "native tests under AddressSanitizer and UBSan"
ctest --preset sanitize -j"$jobs" || status=1
step "Windows tests under Wine"
ctest --preset win64 || status=1
step "32-bit Windows tests under Wine"
ctest --preset win32 || status=1
step "end-to-end under Wine: the control gallery"
tests/e2e/gallery.sh || status=1
step "end-to-end under Wine: the main window (start, tray, second start, languages)"
tests/e2e/shell.sh || status=1
step "end-to-end under Wine: the secure format refuses the system disk and names the drive it asks about"
tests/e2e/format-guard.sh || status=1
step "end-to-end under Wine: the main window by keyboard (Tab, Enter, Space, Esc, Alt+F4)"
tests/e2e/keyboard.sh || status=1
step "end-to-end under Wine: the main window at 96, 144 and 192 DPI, read back by OCR"
tests/e2e/dpi.sh || status=1
step "end-to-end under Wine: the diagnostic scan with the real speed-test library"
tests/e2e/diagnostic.sh || status=1
step "end-to-end under Wine: a firmware update against the stand-in service, the tool started"
tests/e2e/firmware.sh || status=1
step "release: installer and portable archive, installed and started under Wine"
{ tools/package.sh >/dev/null && tests/e2e/release.sh; } || status=1

step "external: kestrel-cli-linux in QEMU against emulated ATA disks and NVMe controllers"
qemu_status=0
wait "$qemu" || qemu_status=$?
cat "$qemu_log"
echo "   (started beside the Windows steps; ended after $((SECONDS - qemu_started)) s)"
[ "$qemu_status" = 0 ] || status=1

step "fuzzers (short run)"
tools/fuzz.sh "${KESTREL_FUZZ_SECONDS:-15}" || status=1
step ""
echo "== all steps: $((SECONDS - started)) s"
exit $status
