#!/usr/bin/env bash
# A drive alert end to end under Wine: kestrel-sim.exe on the demo PC (Windows on its hard
# disk) whose first drive is
# swapped, 10 s after the start, for the same drive (model, serial, place) worn down to 15 %
# remaining life (the sim's timed "events"). The rescan reads the drive again; its sample
# goes into the history database and raises the low-life alert: a tray balloon
# (screenshots 02-alert and 03-balloon in artifacts/alerts/, the balloon read back by OCR;
# a shell that shows no balloon is said, not failed) and an Event Log entry 1001.
# Checked from outside the program: the database (history.db beside the program: a program
# without the installer's uninstaller beside it keeps it there, as the portable one) holds the
# drive's samples before and after, the later one at 15 %, and the alerts' table has the
# low-life alert as told (what the next start reads so as not to tell it again).
#   tests/e2e/alerts.sh [EXE]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
source tests/e2e/lib.sh

exe=${1:-build/win64/app/kestrel-sim.exe}
out=artifacts/alerts
mkdir -p "$out"
rm -f "$out"/*.png
fail() { echo "alerts e2e: FAILED: $*" >&2; exit 1; }

database=$(dirname "$exe")/history.db
# The history of an earlier run would hold this drive's alert as told already.
rm -f "$database" "$database"-wal "$database"-shm

machine=$(mktemp --suffix=.json)
app=
trap 'kill $app 2>/dev/null || true; rm -f "$machine"' EXIT
machine_win=$(demo_machine "$machine" "
import copy
worn = copy.deepcopy(next(d for d in m['disks'] if d['id'] == 'disk0'))
worn['id'] = 'disk9'
worn['plugged'] = False
worn['vendor']['reservedSpace'] = 15
m['disks'].append(worn)
def add_node(node):
    for child in list(node.get('children', [])):
        if child.get('disk') == 'disk0':
            twin = copy.deepcopy(child)
            twin['disk'] = 'disk9'
            twin['id'] = child['id'] + '9'
            node['children'].append(twin)
        add_node(child)
for root in m['deviceTree']:
    add_node(root)
m['events'] = [{'at': 10, 'pull': 'disk0', 'plug': 'disk9'}]
for v in m['volumes']:
    if v['root'] == 'C:\\\\':
        v['disk'] = 'disk2'  # Windows on the other maker's hard disk: the first drive can go")

timeout 300 tools/wine-run.sh "$exe" --machine "$machine_win" >/dev/null 2>&1 &
app=$!
wait_until 600 visible || fail "the window did not appear"
sleep 2
shot 01-started

# The swap at 10 s, the rescan and the new reading; the worn drive's warning opens as well.
wait_until 300 has_dialog '^Information' || fail "the worn drive's warning never opened"
sleep 3  # the history lane's answer, with the balloon, follows the reading
screen 02-alert
# The balloon, if the shell shows one: by Wine's tray window, top left under Xvfb.
import -window root -crop 640x240+0+0 +repage "$out/03-balloon.png"
# Read back: the balloon's title and the life in its text.
convert "$out/03-balloon.png" -crop 300x90+0+40 +repage -resize 300% -colorspace Gray \
  "$out/03-balloon-ocr.png"
balloon=$(tesseract "$out/03-balloon-ocr.png" - 2>/dev/null | tr '\n' ' ')
echo "alerts e2e: the balloon reads: $balloon"
grep -q 'drive alert' <<<"$balloon" && grep -q '15 %' <<<"$balloon" ||
  echo "alerts e2e: no balloon on the screen (the shell shows none): the database below is the record" >&2
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
app=
[ -f "$database" ] || fail "no history database at $database"
trap 'rm -f "$machine" "$database" "$database"-wal "$database"-shm' EXIT  # later runs start afresh

python3 - "$database" <<'PY' || fail "the history database does not show the alert"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
lives = [row[0] for row in db.execute(
    "SELECT life FROM samples JOIN drives ON drives.id = samples.drive "
    "WHERE drives.serial = 'QV23A0456781' ORDER BY utc, samples.rowid")]
print("alerts e2e: life of the swapped drive, sample by sample:", lives)
assert lives and lives[0] == 97 and lives[-1] == 15, lives
told = list(db.execute("SELECT kind, announced, title FROM alerts "
                       "WHERE serial = 'QV23A0456781' AND kind = 'life-below-20'"))
print("alerts e2e: told:", told)
assert told and told[0][1] == 1, told
missing = list(db.execute("SELECT announced FROM alerts WHERE serial = 'QV23A0456781' "
                          "AND kind = 'drive-missing'"))
assert missing and missing[0][0] == 0, "the swapped drive was taken for a missing one"
PY
echo "alerts e2e: passed (the balloon's screenshot: $out/03-balloon.png, the screen: $out/02-alert.png)"
