#!/usr/bin/env bash
# kestrel-speedtest against fio, side by side on the same file system with the same file
# size, block size (1 MiB), direct I/O (O_DIRECT, O_DSYNC writes) and queue depth (4), for
# sequential read and sequential write.
#   bench/speedtest.sh [--ram] [FOLDER] [BYTES] [ROUNDS]   (defaults: /var/tmp, 1 GiB, 15)
# Each round runs both, who goes first alternating, and gives one ratio ours/fio per
# direction; the verdict is the median of those ratios with their interquartile range, so a
# burst of other work on the machine moves one round, not the figure. The load average is
# printed before and after: on a busy machine the spread says how far to trust the median.
# --ram runs on an ext4 file system in a file in /dev/shm mounted through a loop device
# (needs root): the disk's own noise is gone there and what differs is the programs' cost.
# 1 GiB is the size the library uses.
set -euo pipefail
cd "$(dirname "$0")/.."
ram=0
if [ "${1:-}" = --ram ]; then ram=1; shift; fi
folder=${1:-/var/tmp} bytes=${2:-1073741824} rounds=${3:-15}
ours=build/native/speedtest/kestrel-speedtest
[ -x "$ours" ] || { echo "build it first: cmake --build --preset native --target kestrel-speedtest"; exit 1; }
command -v fio >/dev/null || { echo "fio is missing: tools/setup.sh installs it"; exit 1; }
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c" || true; done' EXIT
if [ "$ram" = 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "--ram needs root (loop device and mount)"; exit 1; }
  image=$(mktemp /dev/shm/kestrel-bench.XXXXXX.img)
  cleanup=("rm -f '$image'" "${cleanup[@]}")
  truncate -s $((bytes * 2 + (256 << 20))) "$image"
  mkfs.ext4 -q -F "$image"
  folder=$(mktemp -d /tmp/kestrel-bench-mnt.XXXXXX)
  device=$(losetup -f --show "$image")
  cleanup=("losetup -d '$device'" "rmdir '$folder'" "${cleanup[@]}")
  mount "$device" "$folder"
  cleanup=("umount '$folder'" "${cleanup[@]}")
fi
work=$(mktemp -d "$folder/kestrel-bench.XXXXXX")
cleanup=("rm -rf '$work'" "${cleanup[@]}")

fio_mbs() {  # fio_mbs read|write: MB/s (10^6 bytes/s) of one fio job on a laid-out file
  fio --name=seq --filename="$work/fio.dat" --size="$bytes" --bs=1M --direct=1 --sync=dsync \
      --ioengine=libaio --iodepth=4 --rw="$1" --output-format=json |
    python3 -c "import json,sys; j=json.load(sys.stdin)['jobs'][0]; print('%.1f' % (j['$1']['bw_bytes']/1e6))"
}
run_ours() {
  out=$("$ours" "$work" --bytes "$bytes")
  our_read=$(awk '/^read/ {print $2}' <<<"$out")
  our_write=$(awk '/^write/ {print $2}' <<<"$out")
  status=$(awk '/^status/ {print $4}' <<<"$out")
}
run_fio() {  # in our order: fill (not measured), read, rewrite
  # fio lays a new file out through the cache; its first pass would then measure the
  # write-back of that too, so the first pass only fills, as ours does.
  fio_mbs write >/dev/null
  fio_read=$(fio_mbs read)
  fio_write=$(fio_mbs write)
  rm -f "$work/fio.dat"
}

echo "file system: $(df -T "$work" | awk 'NR==2 {print $2 " on " $1}')$([ "$ram" = 1 ] && echo " (in /dev/shm)"), file $bytes bytes, blocks of 1 MiB, queue depth 4, $rounds rounds"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-6s %10s %10s %7s %10s %10s %7s %s\n' round "ours read" "fio read" ratio "ours write" "fio write" ratio "slowest status (us)"
rows=()
for round in $(seq "$rounds"); do
  # Who goes first alternates, so that neither always meets the disk after the other.
  if [ $((round % 2)) = 1 ]; then run_ours; run_fio; else run_fio; run_ours; fi
  rows+=("$our_read $fio_read $our_write $fio_write $status")
  awk -v r="$round" -v s="$status" -v a="$our_read" -v b="$fio_read" -v c="$our_write" -v d="$fio_write" \
    'BEGIN { printf "%-6s %10.1f %10.1f %7.3f %10.1f %10.1f %7.3f %s\n", r, a, b, a / b, c, d, c / d, s }'
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${rows[@]}" | python3 -c '
import statistics, sys
rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
def summary(ratios):
    q = statistics.quantiles(ratios, n=4, method="inclusive") if len(ratios) > 1 else ratios * 3
    return "%.3f (interquartile %.3f-%.3f, all %.3f-%.3f)" % (q[1], q[0], q[2], min(ratios), max(ratios))
print("median ratio ours/fio, read:  " + summary([r[0] / r[1] for r in rows]))
print("median ratio ours/fio, write: " + summary([r[2] / r[3] for r in rows]))
print("slowest status answer: %.1f us (goal: well under 1000)" % max(r[4] for r in rows))
print("goal: a median of at least 0.95 in each direction")'
