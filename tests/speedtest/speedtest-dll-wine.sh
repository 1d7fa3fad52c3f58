#!/usr/bin/env bash
# The real SpeedTestDll.dll under Wine on a small volume: a 96 MiB tmpfs, mapped as a drive
# letter of the Wine prefix for the run only. With a 32 MiB test file (the test-only size)
# a whole test passes; links and files planted in the test's place are refused and left
# alone; without it the volume lacks the 1 GiB the test needs and the start answers 0. Skipped (77) where tmpfs cannot be mounted.
#   speedtest-dll-wine.sh CHECK.exe SpeedTestDll.dll
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
check=$1 dll=$2
volume=$(mktemp -d /tmp/kestrel-speedtest-volume.XXXXXX)
if ! mount -t tmpfs -o size=96m kestrel-speedtest "$volume" 2>/dev/null; then
  rmdir "$volume"
  echo "cannot mount a tmpfs here: skipped"
  exit 77
fi
export WINEPREFIX=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}
dosdevices=$WINEPREFIX/dosdevices
letter=
for candidate in s t u v w x y; do
  if ln -s "$volume" "$dosdevices/$candidate:" 2>/dev/null; then letter=$candidate; break; fi
done
trap 'rm -f "$dosdevices/$letter:"; umount "$volume"; rmdir "$volume"' EXIT
[ -n "$letter" ] || { echo "no free drive letter in $dosdevices"; exit 1; }
root="${letter^^}:\\"
dll_path="Z:${dll//\//\\}"
echo "== a whole test on $root (tmpfs of 96 MiB, 32 MiB test file)"
KESTREL_SPEEDTEST_TEST_BYTES=33554432 timeout 300 "$here/tools/wine-run.sh" "$check" "$dll_path" "$root" run
[ -z "$(ls -A "$volume")" ] || { echo "FAIL the volume is not empty:"; ls -la "$volume"; exit 1; }
echo "== links and files planted in the test's place"
KESTREL_SPEEDTEST_TEST_BYTES=33554432 timeout 120 "$here/tools/wine-run.sh" "$check" "$dll_path" "$root" planted
[ -z "$(ls -A "$volume")" ] || { echo "FAIL the volume is not empty:"; ls -la "$volume"; exit 1; }
echo "== the same volume without 1 GiB free"
timeout 120 "$here/tools/wine-run.sh" "$check" "$dll_path" "$root" refuse
