#!/usr/bin/env bash
# End-to-end: kestrel-sim.exe on the demo PC under Wine on a virtual display, driven with
# real input (xdotool): it starts and shows its window; the minimise button hides it into
# the tray; a second start restores the first copy and ends with code 0; the tray menu's
# "Close Kestrel" ends the program. A screenshot per step is kept in artifacts/shell/.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/shell
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "shell e2e: $*" >&2; exit 1; }
hidden() { [ -z "$(window)" ]; }

timeout 300 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT
wait_until 600 visible || fail "the window did not appear"
sleep 1.5
screen 01-started


click 500 18                                   # the minimise button
wait_until 100 hidden || fail "minimise did not hide the window into the tray"
screen 02-in-tray

# A second start hands over to the first and ends at once with code 0.
set +e
timeout 120 tools/wine-run.sh "$exe" >/dev/null 2>&1
code=$?
set -e
[ "$code" = 0 ] || fail "the second copy ended with code $code"
wait_until 100 visible || fail "the second start did not restore the first copy"
kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
sleep 1
screen 03-restored-by-second-start

# Close from the tray menu: Wine's system tray window holds the icon.
tray=$(xdotool search --name 'Wine System Tray' 2>/dev/null | head -n1)
[ -n "$tray" ] || fail "no tray window"
eval "$(xdotool getwindowgeometry --shell "$tray")"
# The icon sits under the tray window's caption.
xdotool mousemove $((X + 13)) $((Y + 31)); sleep 0.4; xdotool click 3; sleep 1
screen 04-tray-menu
# The menu opens at the pointer; its fourth item, the last, is "Close Kestrel".
xdotool mousemove $((X + 50)) $((Y + 95)); sleep 0.4; xdotool click 1
wait_until 150 bash -c "! kill -0 $first 2>/dev/null" || fail "the tray menu did not close Kestrel"
trap - EXIT

# The window in other languages (the simulated user's language): the information page and
# the secure-format page, all texts legible.
for language in 0x0409:english 0x0407:german 0x0804:chinese-simplified 0x0411:japanese 0x0419:russian; do
  timeout 120 tools/wine-run.sh "$exe" --user-language "${language%%:*}" >/dev/null 2>&1 &
  copy=$!
  wait_until 600 visible || fail "the window did not appear in ${language#*:}"
  sleep 1
  click 142 360; sleep 1                       # "Kestrel INFO"
  import -window root -crop 540x390+$left+$top "$out/lang-${language#*:}-info.png"
  click 227 360; sleep 1                       # "SECURE FORMAT"
  import -window root -crop 540x390+$left+$top "$out/lang-${language#*:}-format.png"
  click 522 18                                 # the close button
  wait_until 150 bash -c "! kill -0 $copy 2>/dev/null" || fail "closing did not end the program"
done

# kestrel.exe on the real platform: Wine shows it no disk, so it ends at once, without a
# window or a message, with code 0.
real=${exe%/*}/kestrel.exe
set +e
timeout 120 tools/wine-run.sh "$real" >/dev/null 2>&1
code=$?
set -e
[ "$code" = 0 ] || fail "kestrel.exe ended with code $code"
echo "shell e2e: passed; screenshots in $out/"
