#!/usr/bin/env bash
# End-to-end: the secure format's guards in kestrel-sim.exe on the demo PC under Wine, driven
# with real input (xdotool). The maker's drive that holds C: (the first entry) is refused
# with its own message and no confirmation; on the Halon drive the confirmation names the
# drive (model, serial number, capacity, letters) and Enter answers No, so nothing is
# erased; choosing Yes with the keyboard erases it and reports. Then, on the PC whose Windows
# volume C: spans the system drive and the Halon (machines/spanned-windows.json), both are
# refused with the message that they hold a part of the volume Windows runs from (read back
# from the screen). Screenshots per step in artifacts/format-guard/ (look at them: the
# confirmation shows "Halon 512GB" and "S/N HL9K22B01337"; 10 and 12 the spanned refusals, 11 the Halon chosen).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/format-guard
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

fail() { echo "format-guard e2e: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (tools/setup.sh installs it)"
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

# The Windows volume spans two disks: each of them is refused, with the message that names
# the volume, and no question follows.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
timeout 300 tools/wine-run.sh "$exe" --machine spanned-windows >/dev/null 2>&1 &
app=$!
wait_until 600 visible || fail "the window did not appear on the spanned-volume PC"
sleep 1.5
shot 09-spanned-started
refused_as_part_of_windows() {  # refused_as_part_of_windows SHOT
  click $((185 + 42)) $((335 + 25))            # the SECURE FORMAT tab
  sleep 1
  continue_button
  wait_until 100 has_dialog 'Error' || fail "$1: the drive was not refused"
  sleep 1
  screen "$1"
  convert "$out/$1.png" -colorspace gray -resize 200% "$out/$1-ocr.png"
  tesseract "$out/$1-ocr.png" "$out/$1" >/dev/null 2>&1 || fail "$1: tesseract failed"
  rm -f "$out/$1-ocr.png"
  tr -s '\n ' ' ' <"$out/$1.txt" | grep -q "part of volume C:.*Windows runs from" ||
    fail "$1: the refusal does not say the drive holds a part of volume C: ($out/$1.txt)"
  xdotool key Return
  sleep 1.5
  no_dialog || fail "$1: a question followed the refusal"
}
refused_as_part_of_windows 10-spanned-system-drive-refused
click 270 61                                   # open the drive list
sleep 0.8
click 270 $((42 + 38 + 32 + 16))               # its second entry: the Halon
sleep 1.5
shot 11-spanned-halon-chosen
refused_as_part_of_windows 12-spanned-halon-refused
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "format-guard e2e: done; screenshots in $out/ (look at them)"
