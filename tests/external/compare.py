#!/usr/bin/env python3
"""Checks one QEMU guest run of kestrel-cli-linux against what QEMU was told and against
an independent decode of the same disk's pages, read by sg3_utils in the guest.

The decoding here is written from the ATA standard's field definitions (IDENTIFY DEVICE
words, the S.M.A.R.T. attribute and threshold tables), apart from the disk library.
"""
import argparse
import re
import sys
from pathlib import Path


def blocks(log_text):
    """The guest's output blocks: name -> (lines, exit code)."""
    found = {}
    pattern = re.compile(r"@@begin (\S+)\n(.*?)@@end \1 rc=(\d+)", re.S)
    for name, body, rc in pattern.findall(log_text.replace("\r", "")):
        found[name] = (body.splitlines(), int(rc))
    return found


def page(lines):
    data = bytes(int(x, 16) for line in lines for x in line.split())
    if len(data) != 512:
        raise ValueError(f"page of {len(data)} bytes, not 512")
    return data


def word(data, n):
    return data[2 * n] | data[2 * n + 1] << 8


def ata_text(data, first, last):
    """Text words: the first character in the high byte."""
    return "".join(chr(data[2 * w + 1]) + chr(data[2 * w]) for w in range(first, last + 1))


def decode_identify(data):
    return {
        "serial": ata_text(data, 10, 19),
        "firmware": ata_text(data, 23, 26),
        "model": ata_text(data, 27, 46),
        "wwn": "".join(f"{word(data, w):04x}" for w in range(108, 112)),
        "max28": word(data, 60) | word(data, 61) << 16,
        "max48": sum(word(data, 100 + i) << (16 * i) for i in range(4)),
        "lba48": bool(word(data, 83) & 0x400),
        "rotation": word(data, 217),
        "trim": bool(word(data, 169) & 1),
    }


def decode_smart(values, thresholds):
    """(id, current, raw, threshold) of each attribute entry, in table order."""
    limits = {}
    for i in range(30):
        entry = thresholds[2 + 12 * i: 14 + 12 * i]
        if entry[0]:
            limits.setdefault(entry[0], entry[1])
    attributes = []
    for i in range(30):
        entry = values[2 + 12 * i: 14 + 12 * i]
        if entry[0] == 0:
            break
        raw = int.from_bytes(entry[5:11], "little")
        attributes.append((entry[0], entry[3], raw, limits.get(entry[0])))
    return attributes


class Check:
    def __init__(self, run):
        self.run = run
        self.failures = 0

    def equal(self, what, got, expected):
        if got != expected:
            print(f"FAIL {self.run}: {what}: got {got!r}, expected {expected!r}")
            self.failures += 1

    def true(self, what, condition):
        if not condition:
            print(f"FAIL {self.run}: {what}")
            self.failures += 1


def check_identify_output(check, name, lines, rc, expected):
    check.equal(f"{name} exit code", rc, 0)
    for label, value in expected.items():
        found = [line for line in lines if line.startswith(label)]
        check.equal(f"{name} line {label.strip()!r}", found[:1], [label + value])


def check_smart_output(check, name, lines, rc, attributes):
    check.equal(f"{name} exit code", rc, 0)
    rule = "=" * 77
    try:
        first = lines.index(rule)
        rows = lines[first + 3: lines.index(rule, first + 3)]
    except ValueError:
        check.true(f"{name}: no attribute table", False)
        return
    got = []
    for row in rows:
        # "%.2s  %.40s  %.12s  %.10s  %.10s"
        threshold = row[72:].strip()
        got.append((int(row[0:2], 16), int(row[60:70]), int(row[46:58]),
                    int(threshold) if threshold else None))
    expected = [(i, current, raw, threshold) for i, current, raw, threshold in attributes]
    check.equal(f"{name} attributes (id, normalized, raw, threshold)", got, expected)


def check_failure(check, name, lines, rc, sat):
    results = [int(m.group(1)) for m in map(re.compile(r"^\S.*: result (\d+),").match, lines) if m]
    check.equal(f"{name} exit code", rc, 1)
    check.true(f"{name}: an operation reported success: {results}", results and 1 not in results)
    if sat:
        # The bridge's answer: the SCSI status and sense data, decoded and logged.
        check.true(f"{name}: no sense information logged", any("Sense Information" in l for l in lines))
    else:
        # QEMU aborts the command: ERR in the status, ABRT in the error register.
        check.true(f"{name}: no aborted command logged",
                   any(l.startswith("Out : STS=0x41, ERR=0x04") for l in lines))


KINDS = {"identify": "IDENTIFY DEVICE", "smart": "SMART READ DATA",
         "thresholds": "SMART READ ATTRIBUTE THRESHOLDS"}


def blob_text(kind, data, run):
    """A page in the format of tests/blobs/README.md: comment lines, then offset and bytes."""
    lines = [f"# {KINDS[kind]} of QEMU's emulated ATA disk, read by sg3_utils in the guest of",
             f"# tests/external/qemu-check.sh ({run}). Written by the check; compared on",
             "# every AHCI run.", ""]
    lines += [f"{i:03x}: " + " ".join(f"{b:02x}" for b in data[i:i + 16]) for i in range(0, 512, 16)]
    return "\n".join(lines) + "\n"


def blob_page(text):
    page = bytearray(512)
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "fill":
            page[:] = bytes([int(words[1], 16)]) * 512
            continue
        offset = int(words[0].rstrip(":"), 16)
        for value in words[1:]:
            page[offset] = int(value, 16)
            offset += 1
    return bytes(page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--run", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--serial", required=True)
    parser.add_argument("--firmware", required=True)
    parser.add_argument("--wwn", required=True, help="as given to QEMU, 0x and 16 digits")
    parser.add_argument("--rotation", type=int, required=True)
    parser.add_argument("--sectors", type=int, required=True)
    parser.add_argument("--sat", action="store_true", help="the run took the SCSI (SAT) route")
    parser.add_argument("--blobs", help="folder of captured pages: compare, or write when missing")
    args = parser.parse_args()

    check = Check(args.run)
    found = blocks(Path(args.log).read_text(errors="replace"))
    for name in ["sysfs", "sg_identify", "sg_smart", "sg_thresholds", "identify",
                 "identify_physicaldrive", "identify_buffered", "smart", "smart_buffered",
                 "vendor", "security", "geometry", "missing"]:
        if name not in found:
            print(f"FAIL {args.run}: the guest printed no block {name}")
            return 1

    # The independent decode against what QEMU was told.
    identify_page = page(found["sg_identify"][0])
    decoded = decode_identify(identify_page)
    wwn = args.wwn[2:].lower()
    check.equal("decoded serial", decoded["serial"].strip(), args.serial)
    check.equal("decoded firmware", decoded["firmware"].strip(), args.firmware)
    check.equal("decoded model", decoded["model"].strip(), args.model)
    check.equal("decoded world wide name", decoded["wwn"], wwn)
    check.equal("decoded 48-bit maximum", decoded["max48"], args.sectors)
    check.equal("decoded 28-bit maximum", decoded["max28"], min(args.sectors, 0x0FFFFFFF))
    check.equal("decoded rotation rate", decoded["rotation"], args.rotation)
    # The kernel's own view: libata's INQUIRY data from the same identify page.
    sysfs = dict(line.split("=", 1) for line in found["sysfs"][0] if "=" in line)
    check.equal("sysfs model", sysfs.get("model", "").strip(), args.model[:16].strip())
    check.equal("sysfs revision", sysfs.get("rev", "").strip(), args.firmware[-4:])
    check.equal("sysfs size", int(sysfs.get("size", "0")), args.sectors)
    check.equal("sysfs rotational", sysfs.get("rotational"), "0" if args.rotation == 1 else "1")

    # kestrel-cli-linux's identify table: the world wide name in stored byte order.
    stored_wwn = "".join(wwn[i + 2: i + 4] + wwn[i: i + 2] for i in range(0, 16, 4)).upper()
    expected = {
        "Serial Number     : ": args.serial.ljust(20),
        "Firmware Revision : ": args.firmware.ljust(8),
        "Model Number      : ": args.model.ljust(40),
        "  World Wide Name : ": stored_wwn,
        "  28-bit Command Max Lba : ": f"0x{min(args.sectors, 0x0FFFFFFF):08X}",
        "48-bit Command Supported : ": "Yes",
        "  48-bit Command Max Lba : ": f"0x{args.sectors:016X}",
        "                Disk Qty : ": f"{args.sectors * 512 // 1000000000} GB",
    }
    for name in ["identify", "identify_physicaldrive", "identify_buffered"]:
        check_identify_output(check, name, *found[name], expected)

    attributes = decode_smart(page(found["sg_smart"][0]), page(found["sg_thresholds"][0]))
    check.true("the disk reports no S.M.A.R.T. attributes", attributes)
    for name in ["smart", "smart_buffered"]:
        check_smart_output(check, name, *found[name], attributes)

    check_failure(check, "vendor", *found["vendor"], args.sat)
    check_failure(check, "security", *found["security"], args.sat)

    lines, rc = found["geometry"]
    check.equal("geometry exit code", rc, 0)
    cylinders = args.sectors * 512 // (255 * 63 * 512)
    check.true("geometry total", f"Total Bytes        : {cylinders * 255 * 63 * 512}" in lines)
    total = cylinders * 255 * 63 * 512
    classes = [n for n in (64, 120, 128, 250, 256, 512, 768, 1024) if n * 10**9 <= total <= (n + 1) * 10**9]
    capacity_line = f"Capacity Class     : {classes[0]} GB" if classes else "Capacity Class     : -1"
    check.true(f"geometry: {capacity_line!r}", capacity_line in lines)
    check.true("geometry TRIM", ("TRIM               : enabled" in lines) == decoded["trim"])

    lines, rc = found["missing"]
    check.equal("missing disk exit code", rc, 1)
    check.true("missing disk result", any("result 10, Open Device Failed" in l for l in lines))

    if args.blobs:
        stem = f"{args.model.strip().replace(' ', '_')}--{args.firmware.strip()}"
        pages = {"identify": identify_page, "smart": page(found["sg_smart"][0]),
                 "thresholds": page(found["sg_thresholds"][0])}
        for kind, data in pages.items():
            blob = Path(args.blobs) / f"{stem}.{kind}.hex"
            if blob.exists():
                check.true(f"the page differs from {blob.name}", blob_page(blob.read_text()) == data)
            else:
                blob.write_text(blob_text(kind, data, args.run))
                print(f"{args.run}: captured {blob}")

    print(f"{args.run}: {'passed' if check.failures == 0 else f'{check.failures} failures'}")
    return 0 if check.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
