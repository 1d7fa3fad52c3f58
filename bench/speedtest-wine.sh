#!/usr/bin/env bash
# The Windows library's speed test under Wine beside the POSIX twin, counted at the system's
# level: every transfer and completion is traced (strace) and bench/inflight.py tells how
# many requests were in flight for how long and how much time the program itself spends
# per request. Under Wine a transfer goes through Linux's page cache, so its figures are
# not the device's. Runs on an ext4 file system in /dev/shm (needs root: loop device,
# mount), mapped as a drive letter of the Wine prefix for the run only.
#   bench/speedtest-wine.sh [ROUNDS] [SpeedTestDll.dll ...]   (default: 3, the built one)
# Several libraries (an earlier build beside this one) run alternately in each round.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}; shift || true
dlls=("$@"); [ ${#dlls[@]} -gt 0 ] || dlls=(build/win64/app/SpeedTestDll.dll)
check=build/win64/tests/speedtest/speedtest_dll_check.exe
posix=build/native/speedtest/kestrel-speedtest
[ -x "$check" ] && [ -x "$posix" ] ||
  { echo "build first: speedtest_dll_check (win64) and kestrel-speedtest (native)"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root (loop device and mount)"; exit 1; }
bytes=$((128 << 20))
export WINEPREFIX=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine} WINEDEBUG=-all
image=$(mktemp /dev/shm/kestrel-wine-bench.XXXXXX.img)
volume=$(mktemp -d /tmp/kestrel-wine-bench.XXXXXX)
truncate -s 512M "$image"
mkfs.ext4 -q -F "$image"
device=$(losetup -f --show "$image")
mount "$device" "$volume"
letter=
for candidate in s t u v w x y; do
  if ln -s "$volume" "$WINEPREFIX/dosdevices/$candidate:" 2>/dev/null; then letter=$candidate; break; fi
done
trap 'rm -f "$WINEPREFIX/dosdevices/$letter:"; umount "$volume"; losetup -d "$device"; rmdir "$volume"; rm -f "$image"' EXIT
[ -n "$letter" ] || { echo "no free drive letter"; exit 1; }
trace="strace -f --seccomp-bpf -qq -ttt -T -e trace=pread64,pwrite64,io_submit,io_getevents"
log=$(mktemp /tmp/kestrel-wine-bench.XXXXXX.log)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; file $bytes bytes"
for round in $(seq "$rounds"); do
  for dll in "${dlls[@]}"; do
    KESTREL_SPEEDTEST_TEST_BYTES=$bytes $trace -o "$log" tools/wine-run.sh "$check" \
      "Z:$(realpath "$dll" | tr / '\\')" "${letter^^}:\\" run | grep "MB/s" | sed "s|^|round $round $dll: |"
    for direction in read write; do
      python3 bench/inflight.py "$log" "$direction" | grep -E "mean|own" | sed "s|^|  $direction |"
    done
  done
  $trace -o "$log" "$posix" "$volume" --bytes $bytes | grep -E "^(read|write)" | tr '\n' ' ' |
    sed "s|^|round $round POSIX twin: |"; echo
  for direction in read write; do
    python3 bench/inflight.py "$log" "$direction" | grep -E "mean|own" | sed "s|^|  $direction |"
  done
done
rm -f "$log"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
