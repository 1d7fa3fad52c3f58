#!/usr/bin/env bash
# End-to-end: starts the control gallery under Wine on a virtual display, drives it with real
# input (xdotool) and checks that each action reached the program. Screenshots of each step
# are kept in artifacts/gallery/ (not committed).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi

exe=${1:-build/win64/ui/kestrel-gallery.exe}
out=artifacts/gallery
mkdir -p "$out"
rm -f "$out"/*.png
events=$(mktemp /tmp/kestrel-gallery.XXXXXX)
timeout 120 tools/wine-run.sh "$exe" --events "Z:${events//\//\\}" >/dev/null 2>&1 &
program=$!
trap 'kill $program 2>/dev/null || true; rm -f "$events"' EXIT

fail() { echo "gallery e2e: $*" >&2; echo "events seen:" >&2; cat "$events" >&2; exit 1; }
seen() {  # seen LINE [TENTHS]: the program wrote this event within TENTHS of a second
  for _ in $(seq "${2:-100}"); do grep -qx "$1" "$events" && return 0; sleep 0.1; done
  return 1
}
wait_for() { seen "$1" || fail "no \"$1\""; }
shot() { import -window root "$out/$1.png"; }

wait_for ready
sleep 1
read -r width height < <(xdotool getdisplaygeometry)
left=$(( (width - 900) / 2 )); top=$(( (height - 600) / 2 ))  # the window is centred
at() { xdotool mousemove $((left + $1)) $((top + $2)); sleep 0.3; }

at 238 99                           # hover over "FW UPDATE": glow and hint
wait_for "enter btnUpdate"
sleep 0.8
shot 01-hover-and-hint
at 148 99; xdotool mousedown 1; sleep 0.3
shot 02-pressed
xdotool mouseup 1
wait_for "click btnFormat"
# Open the drive list and pick the next drive. A busy machine may open the list after the
# keys were sent, so the step is tried again (a closed list takes the keys just as well).
for attempt in 1 2 3; do
  at 700 93; xdotool click 1; sleep 0.8
  [ "$attempt" = 1 ] && shot 03-combobox-open
  xdotool key Down Return
  seen "change cboDrives 1" 30 && break
done
wait_for "change cboDrives 1"
at 700 258; xdotool click 1          # select a grid row
wait_for "click StringGrid1 row 5"
at 760 540                          # the graph's readout under the mouse
wait_for readout
sleep 0.3
shot 04-graph-readout
at 418 99; xdotool click 1; sleep 1   # a question task dialog
shot 05-task-dialog
xdotool key Return
wait_for "dialog 100"
sleep 0.3
shot 06-after-dialog
at 876 22; xdotool click 1           # the close label
wait_for closed
wait "$program" || true
echo "gallery e2e: passed; screenshots in $out/"
