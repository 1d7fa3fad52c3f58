#!/usr/bin/env bash
# The low-life warning stays open when a worn drive is chosen by keyboard, with real key input
# (xdotool) under Wine: the drive list opened with Alt+Down, End, Enter chooses its last drive,
# whose reading opens the warning; the warning must still be open afterwards (the Enter that
# chose the drive must not also answer it), as it is when the drive is chosen by mouse
# (checked first, on the NVMe case). Two demo PCs: the NVMe drive (last in the list)
# at 100 % used; and, without the NVMe drive, the ATA drive now last with 10 % reserve.
# Each case runs TRIES times (default 1). Screenshots in artifacts/worn-drive-keys/.
#   tests/e2e/worn-drive-keys.sh [EXE] [TRIES]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
tries=${2:-1}
out=artifacts/worn-drive-keys
mkdir -p "$out"
rm -f "$out"/*.png

fail() { echo "worn-drive keys e2e: $*" >&2; exit 1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
machine=$(mktemp --suffix=.json)
app=
trap 'kill $app 2>/dev/null || true; rm -f "$machine"' EXIT

declare -A worn=(
  [nvme-100-used]="
for d in m['disks']:
    if d['id'] == 'disk5':
        d['nvme']['health']['percentageUsed'] = 100"
  [ata-10-reserve]="
def unplugged(node):
    node['children'] = [c for c in node.get('children', []) if c.get('disk') != 'disk5']
    for c in node['children']:
        unplugged(c)
    return node
m['disks'] = [d for d in m['disks'] if d['id'] != 'disk5']
m['volumes'] = [v for v in m['volumes'] if v.get('disk') != 'disk5']
m['deviceTree'] = [unplugged(n) for n in m['deviceTree']]
for d in m['disks']:
    if d['id'] == 'disk4':
        d['vendor']['reservedSpace'] = 10"
)

start() {  # start CASE: the window on that case's PC, no warning open yet
  timeout 300 tools/wine-run.sh "$exe" --machine "$(demo_machine "$machine" "${worn[$1]}")" \
    >/dev/null 2>&1 &
  app=$!
  wait_until 600 visible || fail "$1: the window did not appear"
  sleep 2
  has_dialog '^Information' && fail "$1: a warning was open before the worn drive was chosen"
  return 0
}
stop() { kill $app 2>/dev/null || true; wait $app 2>/dev/null || true; app=; }

# The same choice by mouse: the list opened by its arrow, its last entry clicked.
start nvme-100-used
click 518 61
sleep 1
click 200 257
sleep 2
shot mouse-after-click
has_dialog '^Information' || fail "the warning chosen by mouse is not open (shot mouse-after-click)"
stop

failures=0
for case in nvme-100-used ata-10-reserve; do
  for try in $(seq "$tries"); do
    start "$case"
    xdotool windowactivate --sync "$(window)" 2>/dev/null || true
    sleep 0.5
    key Tab         # the drive list
    key alt+Down    # opened
    key End
    # The user looks before choosing; the gauges end their animation meanwhile (their
    # steps process the window's messages and would take the Enter past the box's keys).
    sleep 3
    shot "$case-$try-1-last-drive-marked"
    before=closed
    has_dialog '^Information' && before=open   # reported: a move in the list opened it
    key Return
    sleep 2         # the reading and its warning
    shot "$case-$try-2-after-enter"
    screen "$case-$try-3-screen"
    if has_dialog '^Information'; then
      echo "$case try $try: the warning is open (it was $before before Enter)"
    else
      echo "$case try $try: the warning is NOT open (it was $before before Enter)"
      failures=$((failures + 1))
    fi
    stop
  done
done
[ "$failures" = 0 ] || fail "$failures of $((2 * tries)) tries lost the warning; screenshots in $out"
echo "worn-drive keys e2e: passed; screenshots in $out"
