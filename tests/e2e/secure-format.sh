#!/usr/bin/env bash
# End-to-end: a whole secure format of the demo PC's second maker drive (the Halon) in
# kestrel-sim.exe under Wine, driven with real input (xdotool): select the drive, open the
# SECURE FORMAT tab, click Continue, confirm, watch the window while the erase runs (the
# simulated erase is made to last 8 real seconds), read the report, close it. Screenshots
# per step in artifacts/secure-format/.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/secure-format
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "secure-format e2e: $*" >&2; exit 1; }

# The demo PC whose Halon drive takes 8 real seconds to erase.
start_with_slow_erase "$exe" 8

click 270 61                                   # open the drive list
sleep 0.8
click 270 $((42 + 38 + 32 + 16))               # its second entry: the Halon
sleep 1
click $((185 + 42)) $((335 + 25))              # the SECURE FORMAT tab
sleep 1
shot 02-secure-format-tab

click $((8 + 280 + 70)) $((38 + 214 + 22))     # Continue
wait_until 100 has_dialog '.' || true
sleep 1.5
screen 03-confirmation
xdotool key shift+Tab Return                   # Yes (the default button is No)
sleep 2
shot 04-erasing
sleep 1
screen 05-erasing-screen

# The report comes when the 8 seconds are over.
sleep 9
screen 06-report
xdotool key Return
sleep 1.5
shot 07-after
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "secure-format e2e: done; screenshots in $out/ (look at them)"
