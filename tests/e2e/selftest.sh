#!/usr/bin/env bash
# End-to-end: the drive's own self-test in kestrel-sim.exe's window under Wine, driven with
# real input (xdotool). The demo PC's system drive runs its short test in 16 real seconds
# here; the script opens the self-test page from the diagnostic page, starts the test with
# a click, and reads the progress and the result back from screenshots by OCR. The
# screenshots are kept in artifacts/selftest/.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/selftest
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt
fail() { echo "selftest e2e: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (tools/setup.sh installs it)"

machine=$(mktemp --suffix=.json)
work=$(mktemp -d)
machine_win=$(demo_machine "$machine" "
t = m['disks'][0]['selfTest']
t['shortSeconds'] = 16
t['realTime'] = True")
timeout 120 tools/wine-run.sh "$exe" --machine "$machine_win" >/dev/null 2>&1 &
program=$!
trap 'kill $program 2>/dev/null || true; rm -rf "$machine" "$work"' EXIT
wait_until 600 visible || fail "the window did not appear"
sleep 1.5

# The page's text, read back by OCR, enlarged: the buttons and the state (light on dark,
# turned dark on light), then the log table (dark on light already).
read_page() {
  convert "$out/$1.png" -crop 540x176+0+40 +repage -colorspace gray -negate -resize 300% \
    -threshold 60% "$work/top.png"
  convert "$out/$1.png" -crop 540x114+0+216 +repage -colorspace gray -resize 300% "$work/log.png"
  tesseract "$work/top.png" "$work/top" --psm 11 >/dev/null 2>&1 &&
    tesseract "$work/log.png" "$work/log" --psm 6 >/dev/null 2>&1 || fail "tesseract failed on $1"
  cat "$work/top.txt" "$work/log.txt" > "$out/$1.txt"
  tr '\n' ' ' < "$out/$1.txt"
}

click 397 360   # the DIAGNOSTIC SCAN tab
sleep 1
shot 00-diagnostic
click 410 278   # its DRIVE SELF-TEST button
sleep 2
shot 01-page
page=$(read_page 01-page)
grep -qi "SHORT TEST" <<<"$page" || fail "no Short test offered: $page"
grep -Eqi "[0-9]+ min.*[0-9]+ min" <<<"$page" || fail "no estimate shown: $page"
grep -qi "Completed\|Passed\|Last test" <<<"$page" || fail "no last result shown: $page"

click 98 107     # SHORT TEST
sleep 6
shot 03-running
page=$(read_page 03-running)
grep -qi "running" <<<"$page" || fail "no progress shown while the test runs: $page"
grep -qi "ABORT" <<<"$page" || fail "no Abort offered while the test runs: $page"
percent=$(grep -o "[0-9]\+ % done" <<<"$page" | head -n1 | grep -o "^[0-9]\+" || true)
[ -n "$percent" ] && [ "$percent" -ge 10 ] && [ "$percent" -le 90 ] ||
  fail "the progress does not read between 10 and 90 %: $page"

# The result: the state says passed, and the log's new first row has the drive's hours now
# (2210; the demo's past tests ran at 2208 and 2150).
passed() { grep -qi "Last test: *Passed" <<<"$page" && grep -q "2210" <<<"$page"; }
for _ in $(seq 12); do
  sleep 2
  shot 04-result
  page=$(read_page 04-result)
  passed && break
done
passed || fail "no pass shown after the test: $page"
# The past tests stay below it, the failed one with its LBA.
grep -q "2208" <<<"$page" && grep -q "48213771" <<<"$page" || fail "no log table shown: $page"
echo "selftest e2e: the short test ran to a pass at ${percent} % on the way; screenshots in $out"
