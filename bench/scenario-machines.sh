# Sourced by bench/responsiveness.sh and bench/startup.sh (after tests/e2e/lib.sh): the demo
# PC changed for each benchmark scenario.
#   scenario_machine NAME FILE: writes the machine to FILE and prints its Windows path.
# stall:  every ATA command of the system drive (disk0) takes 5 real seconds.
# slow:   every ATA command of another drive than the system drive (the Halon, disk1) takes
#         5 real seconds.
# closed: opening the Tabor drive (disk4) never returns.
# storm:  the USB drive (disk3) pulled and plugged back 20 times in 2 s, from 15 s after start.
# plugs:  the Tabor drive (disk4) pulled and plugged back every 2 s from 15 s to 29 s after start
#         (device changes while a question is open).
# demo:   the demo PC as it is.
scenario_machine() {
  local python
  case $1 in
    stall) python="
for d in m['disks']:
    if d['id'] == 'disk0':
        d.setdefault('faults', []).append({'kind': 'stall', 'realSeconds': 5})" ;;
    slow) python="
for d in m['disks']:
    if d['id'] == 'disk1':
        d.setdefault('faults', []).append({'kind': 'stall', 'realSeconds': 5})" ;;
    closed) python="
for d in m['disks']:
    if d['id'] == 'disk4':
        d.setdefault('faults', []).append({'site': 'open', 'kind': 'stall', 'realSeconds': 1e7})" ;;
    storm) python="
m['events'] = [{'at': 15 + i / 10, ('pull' if i % 2 == 0 else 'plug'): 'disk3'} for i in range(20)]" ;;
    plugs) python="
m['events'] = [{'at': 15 + 2 * i, ('pull' if i % 2 == 0 else 'plug'): 'disk4'} for i in range(8)]" ;;
    demo) python="" ;;
    *) echo "no scenario machine $1" >&2; return 1 ;;
  esac
  demo_machine "$2" "$python"
}
