#!/usr/bin/env bash
# Start-up benchmark: the time from starting kestrel-sim.exe on the demo PC until its first
# status refresh has drawn the capacity figure, against an empty Win32 window program until
# it has painted its face, both under the same Wine on the same virtual display. A start
# counts as done only when a pixel of the painted content itself is on the screen: for
# Kestrel a pixel in the digits' own colour inside the capacity label (the label is empty,
# the tile's face alone, until the refresh has set the figure), for the empty window its
# grey. The programs run in turn, one round after another; each round gives one ratio, and
# the verdict is the median of those ratios with their interquartile range. The load average is printed before and
# after. Not part of the test command.
#   bench/startup.sh [--machine SCENARIO|FILE] [RUNS] [BASELINE]   (default 15 runs)
# BASELINE: another build's kestrel-sim.exe (an earlier commit's, say), timed in the same
# rounds; its ratio to the empty window and this build's ratio to it are printed too.
# --machine: this build on another simulated PC too, in the same rounds, and its ratio to the
# demo PC: a scenario of bench/scenario-machines.sh ("stall": the system drive's commands
# take 5 s each; "slow": another drive's commands take 5 s each) or a machine file.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
machine=
if [ "${1:-}" = --machine ]; then
  machine=$2
  shift 2
fi
runs=${1:-15}
baseline=${2:-}
cmake --build --preset win64 --target kestrel-sim empty-window >/dev/null
watch=build/bench-tools/paint-watch
if [ ! -x "$watch" ] || [ bench/paint-watch.c -nt "$watch" ]; then
  mkdir -p "$(dirname "$watch")"
  cc -O2 -o "$watch" bench/paint-watch.c -lX11
fi
kestrel=build/win64/app/kestrel-sim.exe
empty=build/win64/bench/windows/empty-window.exe
export WINEPREFIX=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine} WINEDEBUG=-all
# A server left from an earlier display would keep the windows off this one: it is ended,
# and waited for, so that the rounds' server is a new one on this display.
wineserver -k >/dev/null 2>&1 || true
timeout 30 wineserver -w >/dev/null 2>&1 || true
# One server for all runs, as for a user, ended with this script: a server that outlived the
# display would take the next programs' windows to a display that is gone. Its seconds must
# be attached: "-p 60" made a server that never ended.
wineserver -p60 >/dev/null 2>&1 || true
times=$(mktemp)
machine_file=$(mktemp --suffix=.json)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -f "$times" "$machine_file"' EXIT
if [ -n "$machine" ] && [ ! -f "$machine" ]; then
  source tests/e2e/lib.sh
  source bench/scenario-machines.sh
  machine=$(scenario_machine "$machine" "$machine_file")
elif [ -n "$machine" ]; then
  machine=$(winepath -w "$machine" 2>/dev/null)
fi
# A slow machine may take long to paint: the watch waits up to two minutes there.
[ -n "$machine" ] && export PAINT_WATCH_SECONDS=120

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
programs=(empty kestrel)
[ -n "$baseline" ] && programs+=(baseline)
[ -n "$machine" ] && programs+=(machine)
start_of() {
  case $1 in
    empty) time_start 'Empty window' 20x20+10+10 '#404040' "$empty" ;;
    kestrel) time_start 'Kestrel' 180x40+24+106 '#009FE8' "$kestrel" ;;
    baseline) time_start 'Kestrel' 180x40+24+106 '#009FE8' "$baseline" ;;
    machine) time_start 'Kestrel' 180x40+24+106 '#009FE8' "$kestrel" --machine "$machine" ;;
  esac
}
for program in "${programs[@]}"; do start_of "$program" >/dev/null; done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for run in $(seq "$runs"); do
  # The order turns round each time, so that none always follows the same one.
  order=("${programs[@]}")
  [ $((run % 2)) = 0 ] && mapfile -t order < <(printf '%s\n' "${programs[@]}" | tac)
  for program in "${order[@]}"; do echo "$run $program $(start_of "$program")" >>"$times"; done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$times" <<'EOF'
import collections, statistics, sys
rounds = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    run, program, ms = line.split()
    rounds[run][program] = int(ms)
def quartiles(values):
    return statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
names = {"empty": "empty window", "kestrel": "kestrel-sim", "baseline": "baseline",
         "machine": "other machine"}
timed = next(iter(rounds.values()))
for program in [p for p in names if p in timed]:
    times = [r[program] for r in rounds.values()]
    q = quartiles(times)
    print("%-13s median %d ms (interquartile %d-%d)  %s" % (names[program] + ":", q[1], q[0], q[2], times))
def ratio(top, bottom, goal=""):
    q = quartiles([r[top] / r[bottom] for r in rounds.values()])
    print("median ratio %s / %s per round: %.2f (interquartile %.2f-%.2f%s)"
          % (names[top], names[bottom], q[1], q[0], q[2], goal))
ratio("kestrel", "empty", "; goal: at most 1.2")
if "baseline" in timed:
    ratio("baseline", "empty")
    ratio("kestrel", "baseline")
if "machine" in timed:
    ratio("machine", "kestrel", "; goal: at most 1.5")
EOF
