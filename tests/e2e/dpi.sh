#!/usr/bin/env bash
# The main window at 96, 144 and 192 DPI under Wine: the screen's DPI is set in a copy of the
# prefix (the user's LogPixels), kestrel-sim.exe is started on the demo PC each time, and
# the window must grow with the DPI and show the capacity "238.4" legibly (read back by OCR).
# Screenshots in artifacts/dpi/ (dashboard-96.png, dashboard-144.png, dashboard-192.png).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/dpi
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

fail() { echo "dpi e2e: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (tools/setup.sh installs it)"

# A prefix of its own: the DPI is a setting of the whole prefix.
work=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}" "$work/prefix"
export KESTREL_WINEPREFIX=$work/prefix

for dpi in 96 144 192; do
  tools/wine-run.sh reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f >/dev/null 2>&1 || fail "could not set LogPixels to $dpi"
  timeout 300 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
  app=$!
  wait_until 600 visible || fail "the window did not appear at $dpi DPI"
  xdotool mousemove 0 0  # no tile's tooltip over the figures the OCR reads
  sleep 3  # the first status refresh writes the capacity

  # The window's size follows the DPI: 540 x 390 logical pixels.
  eval "$(xdotool getwindowgeometry --shell "$(window)")"
  want_width=$(( (540 * dpi + 48) / 96 )); want_height=$(( (390 * dpi + 48) / 96 ))
  [ "$WIDTH" -eq "$want_width" ] && [ "$HEIGHT" -eq "$want_height" ] ||
    fail "at $dpi DPI the window is ${WIDTH}x${HEIGHT}, not ${want_width}x${want_height}"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/dashboard-$dpi.png"

  # Light text on a dark window: inverted and enlarged for the OCR.
  convert "$out/dashboard-$dpi.png" -colorspace gray -negate -resize 300% "$work/ocr.png"
  tesseract "$work/ocr.png" "$out/dashboard-$dpi" --psm 11 >/dev/null 2>&1 ||
    fail "tesseract failed at $dpi DPI"
  grep -q '238\.4' "$out/dashboard-$dpi.txt" ||
    fail "the capacity 238.4 was not read at $dpi DPI (text in $out/dashboard-$dpi.txt)"
  echo "dpi e2e: $dpi DPI: window ${WIDTH}x${HEIGHT}, capacity 238.4 read"

  xdotool windowactivate --sync "$(window)" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
done
echo "dpi e2e: passed; screenshots in $out"
