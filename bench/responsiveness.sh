#!/usr/bin/env bash
# Responsiveness benchmark: how long Kestrel's window goes without answering while drives are
# slow, hot-plugged or busy. kestrel-sim.exe runs under Wine on a virtual display on a machine
# made for each scenario (bench/scenario-machines.sh), driven with real input (xdotool), while
# bench/windows/ResponsivenessProbe.cpp, under the same Wine, sends its main window WM_NULL
# every 20 ms and prints the longest time one went unanswered. Not part of the test command.
#   bench/responsiveness.sh [SCENARIO...]   (default: all, in this order)
# idle      start and idle on the demo PC
# switch    choose drives in the drive list with the keyboard, 12 times
# stall     every command of the system drive takes 5 s: start, choose another drive and back
# closed    the Tabor drive's open never returns
# storm     20 device changes in 2 s
# scan      the diagnostic scan (a 512 MiB test file)
# question  secure format's confirmation held open while 8 device changes arrive
# Screenshots of each scenario's end, and the probe's list of blocks over 100 ms, in
# artifacts/responsiveness/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh
source bench/scenario-machines.sh
scenarios=("$@")
[ ${#scenarios[@]} = 0 ] && scenarios=(idle switch stall closed storm scan question)
cmake --build --preset win64 --target kestrel-sim SpeedTestDll responsiveness-probe >/dev/null
exe=build/win64/app/kestrel-sim.exe
probe=build/win64/bench/windows/responsiveness-probe.exe
out=artifacts/responsiveness
mkdir -p "$out"
rm -f "$out"/*.png
export WINEPREFIX=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine} WINEDEBUG=-all
export KESTREL_SPEEDTEST_TEST_BYTES=$((512 << 20))
# One Wine server for all scenarios, on this display (as bench/startup.sh does).
wineserver -k >/dev/null 2>&1 || true
timeout 30 wineserver -w >/dev/null 2>&1 || true
wineserver -p60 >/dev/null 2>&1 || true
work=$(mktemp -d)
app=
trap 'kill $app 2>/dev/null || true; wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# Chooses a drive with the keyboard in the open drive list: KEY is Down, Up, Home or End.
choose() { click 270 61; sleep 0.5; key "$1"; key Return; }

act_idle() { :; }
act_switch() {
  for i in $(seq 12); do
    if [ $((i % 6)) = 0 ]; then choose Home; else choose Down; fi
    sleep 1.2
  done
}
act_stall() { sleep 20; choose Down; sleep 30; choose Home; }
act_closed() { :; }
act_storm() { :; }
act_scan() {
  click 397 360   # DIAGNOSTIC SCAN tab
  sleep 1
  click 390 213   # the scan label: start
}
act_question() {
  click 270 61; sleep 0.8
  click 270 $((42 + 38 + 32 + 16))            # the drive list's second entry: the Halon
  sleep 1
  click $((185 + 42)) $((335 + 25))           # the SECURE FORMAT tab
  sleep 1
  click $((8 + 280 + 70)) $((38 + 214 + 22))  # Continue: the confirmation opens
  # The device changes come from 15 s to 29 s after the start; then No (the default button).
  sleep $((31 - SECONDS + started))
  screen question-open
  key Return
}

# scenario NAME MACHINE SECONDS: the probe's line for the scenario.
scenario() {
  local name=$1 machine_win result
  machine_win=$(scenario_machine "$2" "$work/$name.json")
  started=$SECONDS
  timeout 300 tools/wine-run.sh "$exe" --machine "$machine_win" >/dev/null 2>&1 &
  app=$!
  timeout 300 tools/wine-run.sh "$probe" "$3" 30 >"$work/$name.txt" 2>&1 &
  local watcher=$!
  if wait_until 300 visible; then
    sleep 1.5
    "act_$name"
  fi
  wait $watcher || true
  visible && screen "$name"
  # Every program of the prefix ends with the scenario: a copy still ending (a thread asleep in
  # a stalled call) would take the next start's hand-over, and its window the probe.
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
  wineserver -p60 >/dev/null 2>&1 || true
  tr -d '\r' <"$work/$name.txt" >"$out/$name.txt"
  result=$(tail -n1 "$out/$name.txt")
  printf '%-9s %s\n' "$name:" "${result:-no answer from the probe}"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for name in "${scenarios[@]}"; do
  case $name in
    idle) scenario idle demo 20 ;;
    switch) scenario switch demo 30 ;;
    stall) scenario stall stall 150 ;;
    closed) scenario closed closed 30 ;;
    storm) scenario storm storm 30 ;;
    scan) scenario scan demo 40 ;;
    question) scenario question plugs 35 ;;
    *) echo "no scenario $name" >&2; exit 1 ;;
  esac
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goal: at most 100 ms in every scenario"
