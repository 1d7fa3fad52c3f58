#!/usr/bin/env bash
# Start-up benchmark: the time from starting kestrel-sim.exe on the demo PC until its first
# status refresh has drawn the capacity figure, against an empty Win32 window program until
# it has painted its face, both under the same Wine on the same virtual display. A start
# counts as done only when a pixel of the painted content itself is on the screen: for
# Kestrel a pixel in the digits' own colour inside the capacity label (the label is empty,
# the tile's face alone, until the refresh has set the figure), for the empty window its
# grey. The two run alternately; each pair gives one ratio, and the verdict is the median of
# those ratios with their interquartile range. The load average is printed before and
# after. Not part of the test command.
#   bench/startup.sh [RUNS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
runs=${1:-15}
cmake --build --preset win64 --target kestrel-sim empty-window >/dev/null
watch=build/bench-tools/paint-watch
if [ ! -x "$watch" ] || [ bench/paint-watch.c -nt "$watch" ]; then
  mkdir -p "$(dirname "$watch")"
  cc -O2 -o "$watch" bench/paint-watch.c -lX11
fi
kestrel=build/win64/app/kestrel-sim.exe
empty=build/win64/bench/windows/empty-window.exe
export WINEPREFIX=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine} WINEDEBUG=-all
# A server left from an earlier display would keep the windows off this one.
wineserver -k >/dev/null 2>&1 || true
wineserver -p 60 >/dev/null 2>&1 || true  # one server for all runs, as for a user

# time_start TITLE GEOMETRY COLOUR PROGRAM: milliseconds until the window is up and the
# area GEOMETRY (WxH+X+Y in window coordinates) shows COLOUR (#RRGGBB) somewhere, read by
# bench/paint-watch.c every millisecond. Each start begins on a settled system: a start right
# after the previous program ended shares the processors with Wine's tearing down of it (the
# process, its windows, the desktop process), which added 50 to 100 ms to either program in
# turn and made the pairs' ratios scatter.
time_start() {
  local title=$1 area=$2 colour=$3; shift 3
  sleep 0.4
  "$watch" "$title" "$area" "${colour#\#}" tools/wine-run.sh "$@" 2>/dev/null ||
    { echo "startup: $title never showed $colour" >&2; kill $$; }
}

# A first start of each fills the caches, as any earlier start of a user's would have.
time_start 'Empty window' 20x20+10+10 '#404040' "$empty" >/dev/null
time_start 'Kestrel' 180x40+24+106 '#009FE8' "$kestrel" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
kestrel_times=() empty_times=()
for run in $(seq "$runs"); do
  # Who goes first alternates, so that neither always follows the other.
  if [ $((run % 2)) = 1 ]; then
    empty_times+=("$(time_start 'Empty window' 20x20+10+10 '#404040' "$empty")")
    kestrel_times+=("$(time_start 'Kestrel' 180x40+24+106 '#009FE8' "$kestrel")")
  else
    kestrel_times+=("$(time_start 'Kestrel' 180x40+24+106 '#009FE8' "$kestrel")")
    empty_times+=("$(time_start 'Empty window' 20x20+10+10 '#404040' "$empty")")
  fi
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${empty_times[*]}" "${kestrel_times[*]}" <<'EOF'
import statistics, sys
empty, kestrel = ([int(t) for t in arg.split()] for arg in sys.argv[1:3])
def quartiles(values):
    return statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
e, k = quartiles(empty), quartiles(kestrel)
print("empty window: median %d ms (interquartile %d-%d)  %s" % (e[1], e[0], e[2], empty))
print("kestrel-sim:  median %d ms (interquartile %d-%d)  %s" % (k[1], k[0], k[2], kestrel))
r = quartiles([b / a for a, b in zip(empty, kestrel)])
print("median ratio kestrel-sim / empty window per pair: %.2f (interquartile %.2f-%.2f; goal: at most 1.2)"
      % (r[1], r[0], r[2]))
EOF
