#!/usr/bin/env python3
"""Checks kestrel-cli-linux's view of the drive's own self-tests against smartctl's in the
same QEMU guest: a short test started by kestrel-cli-linux and read by both, then one started
by smartctl and read by both (number of entries, test type, status, hours), and the offered
tests and their times. QEMU's ATA disk logs a test as completed the moment it starts and
aborts the abort subcommand (7Fh); the check expects exactly that. Its emulated NVMe
controller has no Device Self-test: kestrel-cli-linux must say "not offered" where nvme-cli's
OACS lacks bit 4. Prints the time the self-test blocks took in the guest.
"""
import argparse
import json
import sys
from pathlib import Path

from compare import Check, blocks


def json_block(check, found, name, expected_rc=None):
    if name not in found:
        check.true(f"the guest printed no block {name}", False)
        return {}
    lines, rc = found[name]
    if expected_rc is not None:
        check.equal(f"{name} exit code", rc, expected_rc)
    try:
        return json.loads("\n".join(lines))
    except ValueError:
        check.true(f"{name}: no JSON", False)
        return {}


def ours(document, key):
    return document.get("values", {}).get(key, {})


def compare_logs(check, found, step, expected_count):
    mine = ours(json_block(check, found, f"selftest-log-{step}-kestrel", 0), "selfTestLog")
    theirs = json_block(check, found, f"selftest-log-{step}-smartctl")
    table = theirs.get("ata_smart_self_test_log", {}).get("standard", {}).get("table", [])
    entries = mine.get("entries", [])
    check.equal(f"log {step}: kestrel entries", len(entries), expected_count)
    check.equal(f"log {step}: smartctl entries", len(table), expected_count)
    for i, (a, b) in enumerate(zip(entries, table)):
        what = f"log {step} entry {i + 1}"
        check.equal(f"{what} test", a.get("testCode"), b.get("type", {}).get("value"))
        check.equal(f"{what} status", a.get("result", {}).get("code"), b.get("status", {}).get("value", -1) >> 4)
        check.equal(f"{what} passed", not a.get("result", {}).get("failed", True),
                    b.get("status", {}).get("passed"))
        check.equal(f"{what} hours", int(a.get("powerOnHours", "-1")),  # a counter: its digits
                    b.get("lifetime_hours"))
        print(f"  {what}: kestrel {a.get('test')} / {a.get('result', {}).get('text')} / "
              f"{a.get('powerOnHours')} h; smartctl {b.get('type', {}).get('string')} / "
              f"{b.get('status', {}).get('string')} / {b.get('lifetime_hours')} h")
    # The newest entry is the short test just started.
    if entries:
        check.equal(f"log {step}: newest test", entries[0].get("testCode"), 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--run", required=True)
    parser.add_argument("--nvme", action="store_true", help="the run carries NVMe controllers")
    args = parser.parse_args()
    check = Check(f"{args.run} selftest")
    found = blocks(Path(args.log).read_text(errors="replace"))

    capabilities = json_block(check, found, "selftest-capabilities")
    polling = capabilities.get("ata_smart_data", {}).get("self_test", {}).get("polling_minutes", {})
    status = ours(json_block(check, found, "selftest-status", 0), "selfTest")
    check.equal("offered", status.get("supported"), True)
    check.equal("short minutes", status.get("shortMinutes"), polling.get("short"))
    check.equal("extended minutes", status.get("extendedMinutes"), polling.get("extended"))

    if "selftest-kestrel-short" in found:
        check.equal("kestrel short exit code", found["selftest-kestrel-short"][1], 0)
    compare_logs(check, found, 1, 1)
    compare_logs(check, found, 2, 2)
    # QEMU aborts the abort subcommand: the command's failure is reported, never a success.
    if "selftest-abort" in found:
        lines, rc = found["selftest-abort"]
        check.equal("abort on QEMU exit code", rc, 1)
        check.true("abort on QEMU: no failure result line",
                   any(l.startswith("selftest abort: result ") and "result 1," not in l for l in lines))

    if args.nvme:
        for name in sorted(n for n in found if n.startswith("nvme-") and n.endswith("-selftest")):
            serial = name[len("nvme-"):-len("-selftest")]
            ctrl = json_block(check, found, f"nvme-{serial}-id-ctrl")
            offered = bool(ctrl.get("oacs", 0) & 0x10)
            document = json_block(check, found, name)
            code = document.get("result", {}).get("code")
            check.equal(f"{name}: offered as nvme-cli's OACS says", code == 1, offered)
            if not offered:
                check.equal(f"{name}: result", code, 210)
            print(f"  {name}: OACS 0x{ctrl.get('oacs', 0):04x}, kestrel result {code}")

    times = [float(found.get(f"selftest-uptime-{w}", (["0"], 0))[0][0].split()[0])
             for w in ("before", "after")]
    print(f"{args.run} selftest: the self-test blocks took {times[1] - times[0]:.1f} s in the guest")
    print(f"{args.run} selftest: {'passed' if check.failures == 0 else f'{check.failures} failures'}")
    return 0 if check.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
