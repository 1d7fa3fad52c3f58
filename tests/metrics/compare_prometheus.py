#!/usr/bin/env python3
"""Asks Prometheus (HTTP API) for each drive's temperature, remaining life and read success
and compares them with what kestrel-cli's JSON report read from the same machine: the
temperature from the NVMe health log (kelvin - 273) or attribute 194's raw low byte, the
life from the NVMe percentage used or the reserved-space step. Waits, bounded, for the
first scrapes to arrive."""
import argparse
import json
import sys
import time
import urllib.parse
import urllib.request

NO_RAW_VALUE = 0xFFFFFFFFFFFF


def expected_figures(report):
    """{device: {"temperature": int|None, "life": float|None, "read": 0|1}} from the report."""
    drives = {}
    for drive in report["drives"]:
        smart = drive["smart"]
        read = smart["result"]["code"] == 1
        temperature = life = None
        if read and "health" in smart["values"]:
            health = smart["values"]["health"]
            if health["temperatureKelvin"] != 0:
                temperature = health["temperatureKelvin"] - 273
            life = max(0, min(100, 100 - health["percentageUsed"])) / 100
        elif read:
            for attribute in smart["values"]["attributes"]:
                if attribute["id"] == 194 and attribute["raw"] != NO_RAW_VALUE:
                    temperature = attribute["raw"] & 0xFF
            for step in drive["vendor"]:
                if step["operation"] == "reserved space" and step["result"]["code"] == 1:
                    life = step["values"]["percent"] / 100
        device = drive["physicalDrivePath"] or drive["devicePath"]  # the metrics' device label
        drives[device] = {"temperature": temperature, "life": life, "read": int(read)}
    return drives


def query(base, expression):
    url = f"{base}/api/v1/query?" + urllib.parse.urlencode({"query": expression})
    with urllib.request.urlopen(url, timeout=5) as reply:
        answer = json.load(reply)
    if answer.get("status") != "success":
        raise RuntimeError(f"query {expression}: {answer}")
    return {r["metric"].get("device"): float(r["value"][1]) for r in answer["data"]["result"]}


def wait_for_scrapes(base, count, timeout):
    """The read-success series of every drive, once Prometheus has scraped them."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            found = query(base, "kestrel_drive_read_success")
            if len(found) >= count:
                return found
            last = f"{len(found)} of {count} drives"
        except (OSError, RuntimeError, ValueError) as error:  # not up yet
            last = str(error)
        time.sleep(0.5)
    raise TimeoutError(f"no scrape of every drive within {timeout} s ({last})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--report", required=True)
    parser.add_argument("--prometheus", required=True)
    parser.add_argument("--textfile", required=True)
    parser.add_argument("--timeout", type=float, default=30)
    args = parser.parse_args()
    with open(args.report, encoding="utf-8") as f:
        expected = expected_figures(json.load(f))
    started = time.monotonic()
    try:
        read = wait_for_scrapes(args.prometheus, len(expected), args.timeout)
    except TimeoutError as error:
        print(f"FAIL {error}")
        return 1
    print(f"ok   Prometheus scraped every drive after {time.monotonic() - started:.1f} s")
    temperatures = query(args.prometheus, "kestrel_drive_temperature_celsius")
    lives = query(args.prometheus, "kestrel_drive_life_remaining_ratio")
    failures = 0
    for device, figures in expected.items():
        for what, got, wanted in (("read success", read.get(device), figures["read"]),
                                  ("temperature", temperatures.get(device), figures["temperature"]),
                                  ("remaining life", lives.get(device), figures["life"])):
            same = got == wanted if wanted is None else got is not None and abs(got - wanted) < 1e-9
            print(f"{'ok  ' if same else 'FAIL'} {device} {what}: Prometheus {got}, report {wanted}")
            failures += not same
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
