#!/usr/bin/env bash
# kestrel-speedtest against fio, side by side on the same file system with the same file
# size, block size (1 MiB), direct I/O (O_DIRECT, O_DSYNC writes) and queue depth (4), for
# sequential read and sequential write.
#   bench/speedtest.sh [--ram] [FOLDER] [BYTES] [ROUNDS]   (defaults: /var/tmp, 1 GiB, 15)
# Like with like: fio's buffers lie in 4 KiB pages (its default), so ours is run with its
# buffers in 4 KiB pages too (--small-pages, as the Windows library's are); that ratio is the
# verdict. Ours as it runs by default, in huge pages, is printed beside it: the same system
# calls and bytes reach the device, only submitting each transfer costs the program less.
# Each round runs all three, the order turning round each time, and gives one ratio per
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
run_ours() {  # run_ours VARIABLE-PREFIX [OPTION]: sets PREFIX_read, PREFIX_write, PREFIX_status
  local out
  out=$("$ours" "$work" --bytes "$bytes" ${2:+"$2"})
  printf -v "$1_read" %s "$(awk '/^read/ {print $2}' <<<"$out")"
  printf -v "$1_write" %s "$(awk '/^write/ {print $2}' <<<"$out")"
  printf -v "$1_status" %s "$(awk '/^status/ {print $4}' <<<"$out")"
}
run() {
  case $1 in
    huge) run_ours huge ;;
    small) run_ours small --small-pages ;;
    fio) run_fio ;;
  esac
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
echo "MB/s. 4K: ours with its buffers in 4 KiB pages, as fio's; huge: ours in huge pages; ratio: 4K / fio"
printf '%-6s %9s %9s %9s %7s %9s %9s %9s %7s %s\n' round "read 4K" "fio" "huge" ratio \
  "write 4K" "fio" "huge" ratio "slowest status (us)"
rows=()
for round in $(seq "$rounds"); do
  # The order turns round each time, so that none always meets the disk after the same one.
  if [ $((round % 2)) = 1 ]; then order=(small fio huge); else order=(huge fio small); fi
  for program in "${order[@]}"; do run "$program"; done
  status=$(printf '%s\n' "$small_status" "$huge_status" | sort -g | tail -1)
  rows+=("$small_read $fio_read $small_write $fio_write $huge_read $huge_write $status")
  awk -v r="$round" -v s="$status" -v a="$small_read" -v b="$fio_read" -v h="$huge_read" \
      -v c="$small_write" -v d="$fio_write" -v w="$huge_write" \
    'BEGIN { printf "%-6s %9.1f %9.1f %9.1f %7.3f %9.1f %9.1f %9.1f %7.3f %s\n", r, a, b, h, a / b, c, d, w, c / d, s }'
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${rows[@]}" | python3 -c '
import statistics, sys
rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
def summary(ratios):
    q = statistics.quantiles(ratios, n=4, method="inclusive") if len(ratios) > 1 else ratios * 3
    return "%.3f (interquartile %.3f-%.3f, all %.3f-%.3f)" % (q[1], q[0], q[2], min(ratios), max(ratios))
print("like with like, 4 KiB pages, median ratio ours/fio, read:  " + summary([r[0] / r[1] for r in rows]))
print("like with like, 4 KiB pages, median ratio ours/fio, write: " + summary([r[2] / r[3] for r in rows]))
print("ours in huge pages / fio in 4 KiB pages, read:  " + summary([r[4] / r[1] for r in rows]))
print("ours in huge pages / fio in 4 KiB pages, write: " + summary([r[5] / r[3] for r in rows]))
print("slowest status answer: %.1f us (goal: well under 1000)" % max(r[6] for r in rows))
print("goal: a median of at least 0.95 in each direction, like with like")'
