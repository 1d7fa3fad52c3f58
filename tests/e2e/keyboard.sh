#!/usr/bin/env bash
# The window by keyboard, with real key input (xdotool) under Wine: Tab from the drive list
# over the tiles and the TRIM switch to the SMART tab and Enter opens it; Shift+Tab and Space open the scan
# tab; Esc puts the window into the tray, a second start brings it back; Alt+F4 ends the
# program. Screenshots in artifacts/keyboard/ (02 shows the focus mark on a tab).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/keyboard
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "keyboard e2e: $*" >&2; exit 1; }
# The colour of one pixel of the window (x, y in the window) as #RRGGBB.
pixel() {
  import -window root -crop 1x1+$((left + $1))+$((top + $2)) +repage -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n1
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }

timeout 300 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wait_until 600 visible || fail "the window did not appear"
sleep 2
xdotool windowactivate --sync "$(window)" 2>/dev/null || true
sleep 0.5

# Drive list, the health and temperature tiles, the TRIM switch, then the tab row from the
# left: the SMART tab is the tenth stop.
for _ in $(seq 10); do key Tab; done
shot 01-smart-tab-focused
key Return
sleep 1.5
shot 02-smart-page-by-enter
[ "$(pixel 100 115)" = "#111111" ] || fail "Enter on the SMART tab did not open its page"

key shift+Tab          # the diagnostic scan's tab
shot 03-scan-tab-focused
key space
sleep 1
shot 04-scan-page-by-space
[ "$(pixel 100 115)" != "#111111" ] || fail "Space on the scan tab did not leave the SMART page"

key Escape
wait_until 50 bash -c '! xdotool search --onlyvisible --name "^Kestrel\$" >/dev/null 2>&1' ||
  fail "Esc did not put the window into the tray"
timeout 60 tools/wine-run.sh "$exe" >/dev/null 2>&1 || true   # hands over to the first copy
wait_until 100 visible || fail "the second start did not bring the window back"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true

# Alt+F4 ends the program, here with the keyboard in the drive list (a child window).
timeout 300 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
app=$!
wait_until 600 visible || fail "the window did not appear again"
sleep 2
key Tab
key alt+F4
for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "Alt+F4 did not end the program"
echo "keyboard e2e: passed; screenshots in $out"
