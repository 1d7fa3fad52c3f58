#!/bin/sh
# The QEMU guest's init: loads the disk modules, then runs kestrel-cli-linux against the
# emulated disks and sg3_utils and nvme-cli beside it, each block of output between markers
# the host reads back from the serial console. "kestrel.bus=TEXT" on the kernel command
# line makes kestrel-cli-linux take the route of that bus.
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules/order); do
  insmod "/modules/$module" || echo "guest: $module did not load"
done
# The disk appears once the controller has probed it: slow under software emulation on a
# busy host, so wait up to a minute.
waited=0
# NVMe controllers probe on their own, each namespace later.
nvme_controllers=$(grep -l 0x010802 /sys/bus/pci/devices/*/class 2>/dev/null | grep -c .)
nvme_namespaces() {
  set -- /sys/block/nvme*n1
  if [ -e "$1" ]; then echo $#; else echo 0; fi
}
while { [ ! -b /dev/sda ] || [ "$(nvme_namespaces)" -lt "$nvme_controllers" ]; } &&
  [ $waited -lt 60 ]; do
  sleep 1
  waited=$((waited + 1))
done

bus=$(sed -n 's/.*kestrel\.bus=\([A-Za-z]*\).*/\1/p' /proc/cmdline)
options=""
[ -n "$bus" ] && options="--bus $bus"

block() {  # NAME COMMAND...
  name=$1
  shift
  echo "@@begin $name"
  "$@" > /tmp/output 2>&1  # not the console itself: no colours
  rc=$?
  cat /tmp/output
  echo "@@end $name rc=$rc"
}
# SMART READ DATA and READ ATTRIBUTE THRESHOLDS as ATA PASS-THROUGH (12), by sg_raw.
smart_page() {
  sg_raw -b -r 512 /dev/sda a1 08 0e "$1" 01 00 4f c2 00 b0 00 00 2>/dev/null | od -An -tx1 -v
}

block sysfs sh -c 'for f in vendor model rev; do echo "$f=$(cat /sys/block/sda/device/$f)"; done;
  echo "size=$(cat /sys/block/sda/size)"; echo "rotational=$(cat /sys/block/sda/queue/rotational)";
  echo "device=$(readlink -f /sys/block/sda/device)"'
block sg_identify sh -c 'sg_sat_identify -r /dev/sda | od -An -tx1 -v'
block sg_smart smart_page d0
block sg_thresholds smart_page d1
block identify kestrel-cli-linux $options identify /dev/sda
block identify_physicaldrive kestrel-cli-linux $options identify '\\.\PhysicalDrive0'
block identify_buffered kestrel-cli-linux $options --buffered identify /dev/sda
block smart kestrel-cli-linux $options smart /dev/sda
block smart_buffered kestrel-cli-linux $options --buffered smart /dev/sda
block vendor kestrel-cli-linux $options vendor /dev/sda
block security kestrel-cli-linux $options security-prepare /dev/sda
block geometry kestrel-cli-linux $options geometry /dev/sda
block missing kestrel-cli-linux $options identify /dev/sdz

# The drive's own self-tests against smartctl: a short test started by kestrel-cli-linux and
# read by both, then one started by smartctl and read by both; the guest's uptime around
# them tells what they cost.
block selftest-uptime-before cat /proc/uptime
block selftest-capabilities smartctl -j -c /dev/sda
block selftest-status kestrel-cli-linux $options --json selftest status /dev/sda
block selftest-kestrel-short kestrel-cli-linux $options selftest short /dev/sda
block selftest-log-1-kestrel kestrel-cli-linux $options --json selftest log /dev/sda
block selftest-log-1-smartctl smartctl -j -l selftest /dev/sda
block selftest-smartctl-short smartctl -t short /dev/sda
block selftest-log-2-kestrel kestrel-cli-linux $options --json selftest log /dev/sda
block selftest-log-2-smartctl smartctl -j -l selftest /dev/sda
block selftest-abort kestrel-cli-linux $options selftest abort /dev/sda
block selftest-uptime-after cat /proc/uptime

# NVMe: each controller's first namespace, its blocks named by the controller's serial
# number, read by kestrel-cli-linux (through the namespace's block device and the
# controller's character device) and by nvme-cli, after a known amount of direct I/O in
# whole data units (512 000 bytes) between two health logs.
unit=512000
for sys in /sys/block/nvme*n1; do
  [ -e "$sys" ] || continue
  disk=/dev/${sys##*/}
  controller=$(readlink -f "$sys/device")
  controller=/dev/${controller##*/}
  nvme=nvme-$(sed 's/ *$//' "$sys/device/serial")  # not "name": block sets that
  block "$nvme-sysfs" sh -c "echo disk=$disk; echo controller=$controller; echo size=$(cat "$sys/size")"
  block "$nvme-log-before" nvme smart-log "$disk" -o json
  block "$nvme-read" sh -c "dd if=$disk of=/dev/null bs=$unit count=16 iflag=direct &&
    echo bytes=$((unit * 16))"
  block "$nvme-write" sh -c "dd if=/dev/zero of=$disk bs=$unit count=8 oflag=direct &&
    echo bytes=$((unit * 8))"
  block "$nvme-id-ctrl" nvme id-ctrl "$disk" -o json
  block "$nvme-id-ns" nvme id-ns "$disk" -o json
  block "$nvme-log" nvme smart-log "$disk" -o json
  block "$nvme-metrics" kestrel-cli-linux metrics
  block "$nvme-identify" kestrel-cli-linux identify "$disk"
  block "$nvme-smart" kestrel-cli-linux smart "$disk"
  block "$nvme-identify-json" kestrel-cli-linux --json identify "$disk"
  block "$nvme-smart-json" kestrel-cli-linux --json smart "$disk"
  block "$nvme-smart-controller" kestrel-cli-linux smart "$controller"
  block "$nvme-selftest" kestrel-cli-linux --json selftest status "$disk"
done
if [ "$nvme_controllers" -gt 0 ]; then
  # PhysicalDriveN counts the sd disks first, then the NVMe namespaces.
  block nvme-physicaldrive1 kestrel-cli-linux identify '\\.\PhysicalDrive1'
  block nvme-on-ata-disk kestrel-cli-linux --bus NVMe identify /dev/sda
  # The driver's own messages (timeouts, resets), which the quiet console leaves out.
  block nvme-kernel-log sh -c 'dmesg | grep nvme'
fi
echo "@@done"
poweroff -f
