#!/usr/bin/env bash
# Resident-cost benchmark: what kestrel-sim.exe costs while it waits. Two builds side by side,
# each in a Wine prefix and on a virtual display of its own, in the same run: this tree's and
# BASELINE (another build's kestrel-sim.exe). For each build:
#  1. tray: started on the demo PC, put into the tray with Esc, then left there for
#     TRAY_SECONDS (default 660, which holds the ten-minute status refresh); the CPU seconds of
#     its process and of its Wine server, from /proc, and every 10 s in which it ran;
#  2. counts: started again; GDI objects, windows and handles (bench/windows/ResidentProbe.cpp)
#     at the start, after a warm-up (one rescan, 10 drive switches), after DEVICES device
#     changes (WM_DEVICECHANGE DBT_DEVNODES_CHANGED posted in bursts of 5, 1.5 s apart, so that
#     each burst is one rescan after the window's 1 s quiet interval) and after SWITCHES drive
#     switches (the closed drive list moved one entry on, with its change notification, every
#     300 ms), and then, in the tray, after a fifth of DEVICES device changes more; with the
#     CPU each phase took.
# Not part of the test command.
#   bench/resident.sh BASELINE [TRAY_SECONDS] [DEVICES] [SWITCHES]
# The prefixes: KESTREL_WINEPREFIX (or ~/.cache/kestrel-wine) for this build, the same name
# with "-baseline" for BASELINE, copied from it when missing.
set -euo pipefail
[ "${1:-}" = --one ] || [ -z "${1:-}" ] || set -- "$(realpath "$1")" "${@:2}"
cd "$(dirname "$0")/.."
probe=build/win64/bench/windows/resident-probe.exe

# The Linux process of the program started as $app (wine-run.sh execs Wine, whose loader
# becomes the program's process: a child of the `timeout` that started it), and of the Wine
# server of $WINEPREFIX (the one working in the prefix's server folder, named after the
# prefix's device and inode).
kestrel_pid() { pgrep -P "$app" | head -n1; }
server_pid() {
  local folder p cwd
  folder=server-$(stat -c '%D' "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
    [ "${cwd##*/}" = "$folder" ] || continue
    [[ $(cat "$p/comm" 2>/dev/null) == wineserver* ]] && echo "${p#/proc/}" && return
  done
}
# CPU seconds (user + system, all threads) of the given process ids, summed.
cpu_seconds() {
  local ticks=0 p fields
  for p in "$@"; do
    fields=$(sed 's/.*) //' "/proc/$p/stat" 2>/dev/null) || continue
    ticks=$((ticks + $(echo "$fields" | awk '{print $12 + $13}')))
  done
  awk -v t=$ticks -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}'
}
kestrel_cpu() { cpu_seconds "$(kestrel_pid)"; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a - b}'; }
# Milliseconds the program's threads have run (the scheduler's nanosecond count, finer than
# the 10 ms ticks of the CPU seconds; threads that ended are no longer in it).
kestrel_run_ms() {
  cat /proc/"$(kestrel_pid)"/task/*/schedstat 2>/dev/null |
    awk '{ns += $1} END {printf "%d", ns / 1e6}'
}
server_cpu() { cpu_seconds "$(server_pid)"; }
probe_run() { tools/wine-run.sh "$probe" "$@" | tr -d '\r'; }

# One build, on this display: `bench/resident.sh --one NAME EXE TRAY DEVICES SWITCHES`.
one_build() {
  local name=$1 exe=$2 tray=$3 devices=$4 switches=$5
  app=
  export WINEDEBUG=-all
  source tests/e2e/lib.sh
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
  wineserver -p60 >/dev/null 2>&1 || true
  trap 'kill $app 2>/dev/null || true; wineserver -k >/dev/null 2>&1 || true' EXIT
  start() {
    timeout $((tray + 900)) tools/wine-run.sh "$exe" >/dev/null 2>&1 &
    app=$!
    wait_until 600 visible || { echo "$name: the window did not appear"; exit 1; }
    sleep 3
  }
  stop() {
    kill $app 2>/dev/null || true
    wait $app 2>/dev/null || true
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    wineserver -p60 >/dev/null 2>&1 || true
  }

  start
  xdotool windowactivate --sync "$(window)" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers Escape
  wait_until 50 bash -c '! xdotool search --onlyvisible --name "^Kestrel\$" >/dev/null 2>&1' ||
    { echo "$name: Esc did not put the window into the tray"; exit 1; }
  sleep 2
  local k0 s0 r0 k s r last elapsed
  k0=$(kestrel_cpu) s0=$(server_cpu) r0=$(kestrel_run_ms)
  last=$r0
  for elapsed in $(seq 10 10 "$tray"); do
    sleep 10
    r=$(kestrel_run_ms)
    # Every 10 s in which the program ran for a millisecond or more, with how long.
    [ $((r - last)) -ge 1 ] && echo "$name: tray +${elapsed} s: ran $((r - last)) ms"
    last=$r
  done
  k=$(kestrel_cpu) s=$(server_cpu) r=$(kestrel_run_ms)
  echo "$name: tray ${tray} s: kestrel $(minus "$k" "$k0") s CPU (ran $((r - r0)) ms)," \
    "wineserver $(minus "$s" "$s0") s CPU;" \
    "still hidden: $(visible && echo no || echo yes)"
  stop

  start
  phase() {  # phase LABEL COMMAND...: runs the probe's command, then counts, with the CPU
    # the phase took (the program's and its Wine server's) and the program's threads
    local label=$1 k s; shift
    k=$(kestrel_cpu) s=$(server_cpu)
    [ $# = 0 ] || probe_run "$@" >/dev/null
    sleep 3
    echo "$name: $(probe_run count "$label") | cpu $(minus "$(kestrel_cpu)" "$k") s," \
      "wineserver $(minus "$(server_cpu)" "$s") s," \
      "threads $(awk '/^Threads/ {print $2}' "/proc/$(kestrel_pid)/status")"
  }
  phase start
  phase warm-up devices 5 5 1500
  phase warm-up switches 10 300
  phase "after $devices device changes" devices "$devices" 5 1500
  phase "after $switches drive switches" switches "$switches" 300
  xdotool windowactivate --sync "$(window)" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers Escape
  sleep 2
  phase "in the tray, after $((devices / 5)) device changes" devices $((devices / 5)) 5 1500
  stop
}

if [ "${1:-}" = --one ]; then
  shift
  one_build "$@"
  exit
fi
baseline=${1:?usage: bench/resident.sh BASELINE [TRAY_SECONDS] [DEVICES] [SWITCHES]}
tray=${2:-660} devices=${3:-500} switches=${4:-200}
cmake --build --preset win64 --target kestrel-sim resident-probe >/dev/null
prefix=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}
[ -d "$prefix-baseline" ] || cp -a "$prefix" "$prefix-baseline"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
KESTREL_WINEPREFIX=$prefix WINEPREFIX=$prefix tools/with-display.sh "$0" --one this \
  build/win64/app/kestrel-sim.exe "$tray" "$devices" "$switches" &
this=$!
sleep 3  # the first display is taken before the second build looks for a free one
KESTREL_WINEPREFIX=$prefix-baseline WINEPREFIX=$prefix-baseline tools/with-display.sh "$0" \
  --one baseline "$baseline" "$tray" "$devices" "$switches" &
base=$!
wait $this $base
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
