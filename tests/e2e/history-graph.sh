#!/usr/bin/env bash
# The history graph with real input under Wine: the history generator writes a week of
# samples of the demo PC's maker drive (model and serial number as the simulated machine
# reports them, with ten hours in the middle when the program did not run) into the history
# database beside the program (a build's program is portable: it keeps its history there);
# the window is started, the temperature tile clicked, the graph's time axis read back by
# OCR; screenshots in artifacts/history-graph/. A database already there is put back
# afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
fill=${2:-build/native/bench/kestrel_history_fill}
out=artifacts/history-graph
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

fail() { echo "history-graph e2e: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (tools/setup.sh installs it)"
[ -x "$fill" ] || fail "$fill is missing (cmake --build --preset native --target kestrel_history_fill)"

folder=$(dirname "$exe")
db=$folder/history.db
saved=$(mktemp -d)
for f in "$db" "$db-wal" "$db-shm"; do [ -e "$f" ] && mv "$f" "$saved/"; done
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$db" "$db-wal" "$db-shm"
  for f in "$saved"/*; do [ -e "$f" ] && mv "$f" "$folder/"; done
  rm -rf "$saved"
}
trap cleanup EXIT

# Eight days that end at today's midnight, a sample every half hour: the week shown ends now.
"$fill" "$db" --drives 1 --days 8 --interval 1800 --start "$(date -u -d '8 days ago' +%F)" \
  --model "QUORVAN ZR-256T3A" --serial QV23A0456781 --pause 10 >/dev/null ||
  fail "the generator failed"

timeout 120 tools/wine-run.sh "$exe" >/dev/null 2>&1 &
app=$!
wait_until 600 visible || fail "the window did not appear"
sleep 2
click 440 215                      # the temperature tile (below its caption)
sleep 2
shot 01-temperature-week
move 300 240                       # the readout under the mouse
sleep 0.5
shot 02-readout
click 270 116                      # "Written per day"
sleep 1
shot 03-written-per-day
click 515 94                       # the whole history
sleep 1.5
shot 04-all

# The time axis, below the graph: light text on a dark window, inverted and enlarged; the
# axis writes digits and dashes only (the dash, one pixel thin, is often not read).
convert "$out/01-temperature-week.png" -crop 520x18+12+314 +repage -colorspace gray -negate \
  -filter Lanczos -resize 800% "$out/axis.png"
tesseract "$out/axis.png" "$out/axis" --psm 7 -c tessedit_char_whitelist=0123456789-: \
  >/dev/null 2>&1 || fail "tesseract failed"
# The days of the week shown, as month-day: most must be read on the axis.
found=""
for n in 0 1 2 3 4 5 6; do
  day=$(date -u -d "$n days ago" +%m-%d)
  grep -Eq "${day%-*}-?${day#*-}" "$out/axis.txt" && found="$found $day"
done
[ "$(wc -w <<<"$found")" -ge 4 ] ||
  fail "too few days of the week read on the time axis:$found (read: $(cat "$out/axis.txt"))"
echo "history-graph e2e: passed; the time axis reads$found; screenshots in $out/"
