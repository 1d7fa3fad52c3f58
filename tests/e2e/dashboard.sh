#!/usr/bin/env bash
# The dashboard with real input under Wine: each demo drive chosen from the list, every tab
# opened, the TRIM switch hovered and clicked; screenshots in artifacts/dashboard/.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/dashboard
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "dashboard e2e: $*" >&2; exit 1; }

timeout 300 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wait_until 600 visible || fail "the window did not appear"
sleep 2


shot 01-drive-1
for n in 2 3 4 5 6; do
  click 270 61                    # open the drive list
  sleep 0.8
  [ "$n" = 2 ] && shot 02-list-open
  xdotool key Down; sleep 0.3; xdotool key Return
  sleep 2.5                       # the refresh and both animations
  shot "0$((n + 1))-drive-$n"
done

for tab in 4:57 2:227 3:312 6:397 7:482; do
  click "${tab#*:}" 360
  sleep 1.2
  shot "tab-${tab%%:*}"
done
click 57 360                      # back to the drive status page
sleep 1

# Back to the first drive (the system disk), then the TRIM switch.
click 270 61; sleep 0.8
xdotool key Home; sleep 0.3; xdotool key Return; sleep 2.5
move 442 295
shot trim-hover
xdotool click 1
sleep 1.5
shot trim-message
xdotool key Return
sleep 1.5
shot trim-after-click
echo "dashboard e2e: screenshots in $out"
