#!/usr/bin/env bash
# End-to-end: the secure format's guards in kestrel-sim.exe on the demo PC under Wine, driven
# with real input (xdotool). The maker's drive that holds C: (the first entry) is refused
# with its own message and no confirmation; on the Halon drive the confirmation names the
# drive (model, serial number, capacity, letters) and Enter answers No, so nothing is
# erased; choosing Yes with the keyboard erases it and reports. Screenshots per step in
# artifacts/format-guard/ (look at them: the confirmation shows "Halon 512GB" and
# "S/N HL9K22B01337").
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/format-guard
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "format-guard e2e: $*" >&2; exit 1; }
no_dialog() { ! has_dialog 'Information' && ! has_dialog 'Error'; }

# The demo PC whose Halon drive takes 3 real seconds to erase.
start_with_slow_erase "$exe" 3

continue_button() { click $((8 + 280 + 70)) $((38 + 214 + 22)); }

# The first entry is the system disk (C: and D:): refused with an error, no question.
click $((185 + 42)) $((335 + 25))              # the SECURE FORMAT tab
sleep 1
continue_button
wait_until 100 has_dialog 'Error' || fail "the system disk was not refused"
sleep 1
screen 02-system-disk-refused
xdotool key Return
sleep 1.5
no_dialog || fail "a question followed the refusal"
shot 03-after-refusal

# The Halon: the confirmation names it, and Enter keeps the drive.
click 270 61                                   # open the drive list
sleep 0.8
click 270 $((42 + 38 + 32 + 16))               # its second entry: the Halon
sleep 1.5
click $((185 + 42)) $((335 + 25))
sleep 1
continue_button
wait_until 100 has_dialog 'Information' || fail "no confirmation on the Halon"
sleep 1.5
screen 04-confirmation-names-the-drive
xdotool key Return                             # the default button: No
sleep 5                                        # longer than an erase would take
no_dialog || fail "Enter on the confirmation started the erase"
shot 05-enter-answered-no

# Yes, chosen with the keyboard, erases the Halon.
continue_button
wait_until 100 has_dialog 'Information' || fail "no confirmation the second time"
sleep 1
xdotool key shift+Tab Return                   # from No back to Yes
sleep 1.5
shot 06-erasing
wait_until 150 has_dialog 'Information' || fail "no report after the erase"
sleep 1
screen 07-report
xdotool key Return
sleep 1.5
shot 08-after
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "format-guard e2e: done; screenshots in $out/ (look at them)"
