#!/usr/bin/env python3
"""Checks kestrel-cli-linux on QEMU's emulated NVMe controllers against what QEMU was told,
against nvme-cli's view of the same controllers in the guest (its JSON output), and against
the I/O the guest did between two health logs. Prints the field-by-field comparison.

Each controller is given as SERIAL:SECTORS:WARNING (its serial number, its namespace's size
in 512-byte sectors, the critical warning byte it was made with).
"""
import argparse
import json
import re
import sys
from pathlib import Path

from compare import Check, blocks

DATA_UNIT = 512000

# kestrel-cli-linux's health values (--json smart) and nvme-cli's smart-log names for them.
HEALTH_FIELDS = [
    ("criticalWarning", "critical_warning"),
    ("temperatureKelvin", "temperature"),
    ("availableSpare", "avail_spare"),
    ("availableSpareThreshold", "spare_thresh"),
    ("percentageUsed", "percent_used"),
    ("dataUnitsRead", "data_units_read"),
    ("dataUnitsWritten", "data_units_written"),
    ("hostReadCommands", "host_read_commands"),
    ("hostWriteCommands", "host_write_commands"),
    ("controllerBusyMinutes", "controller_busy_time"),
    ("powerCycles", "power_cycles"),
    ("powerOnHours", "power_on_hours"),
    ("unsafeShutdowns", "unsafe_shutdowns"),
    ("mediaErrors", "media_errors"),
    ("errorLogEntries", "num_err_log_entries"),
    ("warningTemperatureMinutes", "warning_temp_time"),
    ("criticalTemperatureMinutes", "critical_comp_time"),
]


# kestrel-cli-linux's JSON gives these as decimal text always (they may pass 2^53).
COUNTERS = {"dataUnitsRead", "dataUnitsWritten", "hostReadCommands", "hostWriteCommands",
            "controllerBusyMinutes", "powerCycles", "powerOnHours", "unsafeShutdowns",
            "mediaErrors", "errorLogEntries", "namespace.sizeBlocks", "namespace.capacityBlocks",
            "namespace.usedBlocks", "namespace.totalBytes"}

SAMPLE = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)\{(.*)\} (\S+)$')
LABEL = re.compile(r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)"')


def number(value):
    """nvme-cli gives 128-bit counters as decimal text."""
    return int(value)


def samples(lines):
    """[(name, {label: value}, value)] of a Prometheus text exposition."""
    found = []
    for line in lines:
        m = SAMPLE.match(line)
        if m:
            labels = {k: re.sub(r"\\(.)", lambda e: "\n" if e.group(1) == "n" else e.group(1), v)
                      for k, v in LABEL.findall(m.group(2))}
            found.append((m.group(1), labels, float(m.group(3))))
    return found


def json_block(check, found, name):
    lines, rc = found[name]
    check.equal(f"{name} exit code", rc, 0)
    try:
        return json.loads("\n".join(lines))
    except ValueError:
        check.true(f"{name}: no JSON", False)
        return {}


def values(check, found, name, key):
    """The values of kestrel-cli-linux's --json step."""
    return json_block(check, found, name).get("values", {}).get(key, {})


def compare(check, what, ours, theirs, table):
    if what in COUNTERS:
        theirs = str(theirs)  # the same count, as the decimal text our JSON gives
    table.append(f"  {what:<34} kestrel {ours!s:<16} nvme-cli {theirs!s}")
    check.equal(what, ours, theirs)


def check_metrics(check, found, prefix, serial, after, table):
    """kestrel-cli-linux metrics against nvme-cli's smart-log: temperature, percentage used
    (as the remaining life) and data units (as bytes)."""
    lines, rc = found[f"{prefix}-metrics"]
    check.equal(f"{prefix} metrics exit code", rc, 0)
    all_samples = samples(lines)
    devices = [l["device"] for n, l, _ in all_samples if n == "kestrel_drive_info" and l.get("serial") == serial]
    if len(devices) != 1:
        check.true(f"{prefix} metrics: {len(devices)} info samples for serial {serial}", False)
        return
    values = {n: v for n, l, v in all_samples if l.get("device") == devices[0] and len(l) == 1}
    for metric, expected in [
        ("kestrel_drive_read_success", 1),
        ("kestrel_drive_temperature_celsius", after["temperature"] - 273),
        ("kestrel_drive_life_remaining_ratio", max(0, min(100, 100 - after["percent_used"])) / 100),
        ("kestrel_drive_read_bytes_total", number(after["data_units_read"]) * DATA_UNIT),
        ("kestrel_drive_written_bytes_total", number(after["data_units_written"]) * DATA_UNIT),
    ]:
        compare(check, metric, values.get(metric), float(expected), table)


def celsius(kelvin):
    return f"{kelvin - 273} C ({kelvin} K)"


def check_controller(check, found, serial, sectors, warning):
    prefix = f"nvme-{serial}"
    names = ["sysfs", "log-before", "read", "write", "id-ctrl", "id-ns", "log", "metrics", "identify",
             "smart", "identify-json", "smart-json", "smart-controller"]
    missing = [n for n in names if f"{prefix}-{n}" not in found]
    if missing:
        check.true(f"{prefix}: the guest printed no block {', '.join(missing)}", False)
        return {}
    sysfs = dict(l.split("=", 1) for l in found[f"{prefix}-sysfs"][0] if "=" in l)
    check.equal(f"{prefix} sysfs size", int(sysfs.get("size", "0")), sectors)

    ctrl = json_block(check, found, f"{prefix}-id-ctrl")
    space = json_block(check, found, f"{prefix}-id-ns")
    before = json_block(check, found, f"{prefix}-log-before")
    after = json_block(check, found, f"{prefix}-log")
    if not (ctrl and space and before and after):
        return sysfs
    # nvme-cli against what QEMU was told.
    # FLBAS: the format index's low bits 3:0 and high bits 6:5.
    block_bytes = 1 << space["lbafs"][(space["flbas"] & 0x0F) | (space["flbas"] >> 5 & 0x03) << 4]["ds"]
    # The namespace of the block device (nvme0n1: 1), which kestrel-cli-linux must ask for.
    namespace_id = int(re.search(r"n(\d+)$", sysfs.get("disk", "n0")).group(1))
    check.equal(f"{prefix} nvme-cli serial", ctrl["sn"].strip(), serial)
    check.equal(f"{prefix} nvme-cli namespace bytes", space["nsze"] * block_bytes, sectors * 512)
    check.equal(f"{prefix} nvme-cli critical warning", after["critical_warning"], warning)

    # The I/O between the two logs, in whole data units of one command each (QEMU's largest
    # transfer, 512 KiB, holds a data unit, so the kernel does not split one).
    for kind, direction in (("read", "read"), ("write", "written")):
        lines, rc = found[f"{prefix}-{kind}"]
        check.equal(f"{prefix} {kind} exit code", rc, 0)
        moved = [int(l[6:]) for l in lines if l.startswith("bytes=")]
        records = [int(m.group(1)) for m in map(re.compile(r"^(\d+)\+0 records out").match, lines) if m]
        if not moved or not records:
            check.true(f"{prefix} {kind}: no byte or record count", False)
            continue
        units = number(after[f"data_units_{direction}"]) - number(before[f"data_units_{direction}"])
        check.equal(f"{prefix} data units {direction} by the guest's I/O", units, moved[0] // DATA_UNIT)
        commands = number(after[f"host_{kind}_commands"]) - number(before[f"host_{kind}_commands"])
        check.equal(f"{prefix} host {kind} commands by the guest's I/O", commands, records[0])

    table = [f"{prefix} (controller {sysfs.get('controller')}, namespace {sysfs.get('disk')}):"]
    # kestrel-cli-linux --json against nvme-cli, field by field.
    ours = values(check, found, f"{prefix}-identify-json", "nvme")
    ours_space = ours.get("namespace", {})
    for what, got, expected in [
        ("model", ours.get("model"), ctrl["mn"].strip()),
        ("serialNumber", ours.get("serialNumber"), ctrl["sn"].strip()),
        ("firmwareRevision", ours.get("firmwareRevision"), ctrl["fr"].strip()),
        ("pciVendorId", ours.get("pciVendorId"), ctrl["vid"]),
        ("warningTemperatureKelvin", ours.get("warningTemperatureKelvin"), ctrl["wctemp"]),
        ("criticalTemperatureKelvin", ours.get("criticalTemperatureKelvin"), ctrl["cctemp"]),
        ("namespaceCount", ours.get("namespaceCount"), ctrl["nn"]),
        ("namespace.namespaceId", ours_space.get("namespaceId"), namespace_id),
        ("namespace.sizeBlocks", ours_space.get("sizeBlocks"), space["nsze"]),
        ("namespace.capacityBlocks", ours_space.get("capacityBlocks"), space["ncap"]),
        ("namespace.usedBlocks", ours_space.get("usedBlocks"), space["nuse"]),
        ("namespace.blockBytes", ours_space.get("blockBytes"), block_bytes),
        ("namespace.totalBytes", ours_space.get("totalBytes"), space["nsze"] * block_bytes),
    ]:
        compare(check, what, got, expected, table)
    health = values(check, found, f"{prefix}-smart-json", "health")
    for ours_name, their_name in HEALTH_FIELDS:
        compare(check, ours_name, health.get(ours_name), number(after[their_name]), table)
    check_metrics(check, found, prefix, serial, after, table)
    print("\n".join(table))

    # The text commands, on the namespace and on the controller's character device.
    expected_identify = [
        f"Model : {ctrl['mn'].strip()}",
        f"Serial Number : {ctrl['sn'].strip()}",
        f"Firmware Revision : {ctrl['fr'].strip()}",
        f"Warning Temperature : {celsius(ctrl['wctemp'])}",
        f"Critical Temperature : {celsius(ctrl['cctemp'])}",
        f"Namespace {namespace_id} Size : {space['nsze']} blocks of {block_bytes} bytes "
        f"({space['nsze'] * block_bytes} bytes)",
        "identify: result 1, Execution Pass (0000)",
    ]
    lines, rc = found[f"{prefix}-identify"]
    check.equal(f"{prefix} identify exit code", rc, 0)
    for line in expected_identify:
        check.true(f"{prefix} identify: no line {line!r}", line in lines)
    expected_smart = [
        f"Critical Warning : 0x{after['critical_warning']:02X}",
        f"Composite Temperature : {celsius(after['temperature'])}",
        f"Available Spare : {after['avail_spare']} %",
        f"Available Spare Threshold : {after['spare_thresh']} %",
        f"Percentage Used : {after['percent_used']} %",
        f"Host Read Commands : {after['host_read_commands']}",
        f"Host Write Commands : {after['host_write_commands']}",
        f"Power On Hours : {after['power_on_hours']} hours",
        "smart: result 1, Execution Pass (0000)",
    ]
    for run in ("smart", "smart-controller"):
        lines, rc = found[f"{prefix}-{run}"]
        check.equal(f"{prefix} {run} exit code", rc, 0)
        for line in expected_smart:
            check.true(f"{prefix} {run}: no line {line!r}", line in lines)
        for kind in ("Read", "Written"):
            units = after[f"data_units_{kind.lower()}"]
            check.true(f"{prefix} {run}: data units {kind.lower()}",
                       any(l.startswith(f"Data Units {kind} : {units} units of 512000 bytes")
                           for l in lines))
    return sysfs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--run", required=True)
    parser.add_argument("--controller", action="append", required=True,
                        help="SERIAL:SECTORS:WARNING of each emulated controller")
    args = parser.parse_args()

    check = Check(f"{args.run} nvme")
    found = blocks(Path(args.log).read_text(errors="replace"))
    namespaces = {}
    for controller in args.controller:
        serial, sectors, warning = controller.rsplit(":", 2)
        sysfs = check_controller(check, found, serial, int(sectors), int(warning, 0))
        namespaces[sysfs.get("disk")] = serial

    # \\.\PhysicalDrive1: the first NVMe namespace after the one sd disk.
    if "nvme-physicaldrive1" in found:
        lines, rc = found["nvme-physicaldrive1"]
        check.equal("PhysicalDrive1 exit code", rc, 0)
        first = namespaces.get("/dev/nvme0n1")
        check.true(f"PhysicalDrive1 is not nvme0n1 ({first})",
                   first is not None and f"Serial Number : {first}" in lines)
    else:
        check.true("the guest printed no block nvme-physicaldrive1", False)
    # The NVMe route on the ATA disk: the seam refuses the query, the library says 207.
    if "nvme-on-ata-disk" in found:
        lines, rc = found["nvme-on-ata-disk"]
        check.equal("NVMe query on the ATA disk exit code", rc, 1)
        check.true("NVMe query on the ATA disk: no result 207",
                   "identify: result 207, NVMe Query Failed (E101)" in lines)
    else:
        check.true("the guest printed no block nvme-on-ata-disk", False)

    # Shown, not judged: a slow run is explained there (a command that timed out, a reset).
    for line in found.get("nvme-kernel-log", ([], 0))[0]:
        if re.search(r"timeout|reset|abort", line, re.I):
            print(f"{args.run} nvme kernel: {line}")

    print(f"{args.run} nvme: {'passed' if check.failures == 0 else f'{check.failures} failures'}")
    return 0 if check.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
