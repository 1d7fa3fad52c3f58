#!/usr/bin/env python3
# Counts the requests really in flight at the system's level from an `strace -f -ttt -T`
# log of a speed test: Linux native AIO (io_submit adds what it was given, io_getevents
# takes away what it returned) or positional reads and writes of whole blocks (each in flight
# for the time of its call, whichever thread makes it). Prints how long each count of
# requests in flight lasted, as a share of the time from the first request to the last.
# With `read` or `write` only the requests of that direction count (the phases of a test
# do not overlap: a completion belongs to the direction of the last request begun).
#   bench/inflight.py STRACE-LOG [read|write] [BLOCK-BYTES]
import collections, re, sys

only = sys.argv[2] if len(sys.argv) > 2 else None
block = int(sys.argv[3]) if len(sys.argv) > 3 else 1 << 20
changes = []  # (time, +n or -n)
direction = None
gaps, last_end = [], None  # the program's own time between a completion and the next start
call = re.compile(r"^\d+\s+(\d+\.\d+) (\w+)\((.*)\) = (-?\d+).*<(\d+\.\d+)>$")
for line in open(sys.argv[1]):
    m = call.match(line.strip())
    if not m:
        continue
    start, name, args, result, took = float(m[1]), m[2], m[3], int(m[4]), float(m[5])
    if name == "io_submit" and result > 0:
        direction = "read" if "IOCB_CMD_PREAD" in args else "write"
        if only in (None, direction):
            changes.append((start + took, result))
            if last_end is not None:
                gaps.append(start - last_end)
        last_end = None
    elif name == "io_getevents" and result > 0:
        if only in (None, direction):
            changes.append((start + took, -result))
        last_end = start + took
    elif name in ("pread64", "pwrite64") and result == block:
        if only in (None, name[1:-2]):
            changes += [(start, 1), (start + took, -1)]
            if last_end is not None and start - last_end < 0.01:  # not across a pause
                gaps.append(start - last_end)
        last_end = start + took
if not changes:
    sys.exit("no requests of %d bytes in the log" % block)
changes.sort()
held = collections.Counter()
level, last = 0, changes[0][0]
for time, step in changes:
    held[level] += time - last
    level, last = level + step, time
total = sum(held.values())
for n in sorted(held):
    print("%d in flight: %5.1f%% of the time" % (n, 100 * held[n] / total))
print("mean in flight: %.2f over %.3f s" % (sum(n * t for n, t in held.items()) / total, total))
if gaps:
    gaps.sort()
    print("own time per request: median %.1f us (interquartile %.1f-%.1f) over %d requests" % (
        1e6 * gaps[len(gaps) // 2], 1e6 * gaps[len(gaps) // 4], 1e6 * gaps[3 * len(gaps) // 4],
        len(gaps)))
