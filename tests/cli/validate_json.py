#!/usr/bin/env python3
"""Validates every JSON document kestrel-cli prints, on every machine file, against
docs/kestrel-cli.schema.json, and holds the schema to its version: the schema's shape (its
text without titles and descriptions) is recorded per schemaVersion in
tests/cli/schema_versions.txt, so a schema changed without a new version fails here, and
an output changed without the schema fails its validation.

usage: validate_json.py KESTREL_CLI SOURCE_DIR HISTORY_FIXTURE
(HISTORY_FIXTURE writes the health history that `history --json` is read from.)
"""
import copy
import hashlib
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema


def shape_digest(schema):
    """SHA-256 of the schema without the keys that only explain it."""
    def strip(node):
        if isinstance(node, dict):
            return {k: strip(v) for k, v in node.items() if k not in ("title", "description")}
        if isinstance(node, list):
            return [strip(v) for v in node]
        return node
    text = json.dumps(strip(schema), sort_keys=True, separators=(",", ":"))
    return hashlib.sha256(text.encode()).hexdigest()


def validator_for(schema, definition):
    """A validator of one output kind: the whole schema with its root pointing at `definition`."""
    rooted = copy.deepcopy(schema)
    del rooted["oneOf"]
    rooted["$ref"] = f"#/$defs/{definition}"
    return jsonschema.Draft202012Validator(rooted)


class Run:
    def __init__(self, cli):
        self.cli = cli
        self.failures = 0
        self.checked = 0

    def output(self, machine, *arguments):
        done = subprocess.run([self.cli, "--machine", str(machine), *arguments],
                              capture_output=True, text=True, timeout=120)
        try:
            return json.loads(done.stdout)
        except ValueError:
            self.fail(f"{machine.name} {' '.join(arguments)}: no JSON (exit {done.returncode})")
            return None

    def check(self, validator, document, what):
        if document is None:
            return
        self.checked += 1
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
        for error in errors[:5]:
            path = "/".join(str(p) for p in error.absolute_path)
            self.fail(f"{what}: at /{path}: {error.message[:300]}")

    def fail(self, text):
        self.failures += 1
        print(f"FAIL {text}")


def check_version(schema, versions_file):
    """The schema's version and shape must be a recorded pair."""
    version = schema["$defs"]["schemaVersion"]["const"]
    digest = shape_digest(schema)
    recorded = dict(line.split() for line in versions_file.read_text().splitlines()
                    if line.strip() and not line.startswith("#"))
    if recorded.get(str(version)) != digest:
        print(f"FAIL the schema's shape for schemaVersion {version} is {digest}; recorded: "
              f"{recorded.get(str(version))}. A changed shape needs a new schemaVersion (in the "
              f"schema and in kJsonSchemaVersion) and its line in {versions_file.name}.")
        return False
    return True


def check_strictness(validators, report):
    """The schema notices a change of shape: a counter turned number, a key added or lost."""
    changes = []
    drive = report["drives"][0]
    changed = copy.deepcopy(report)
    changed["drives"][0]["capacityBytes"] = int(drive["capacityBytes"])
    changes.append(("a counter as a number", changed))
    changed = copy.deepcopy(report)
    changed["drives"][0]["smart"]["values"]["extra"] = 1
    changes.append(("a key added to a step's values", changed))
    changed = copy.deepcopy(report)
    del changed["drives"][0]["serialNumber"]
    changes.append(("a drive's key gone", changed))
    changed = copy.deepcopy(report)
    changed["schemaVersion"] = 1
    changes.append(("another version", changed))
    logged = [i for i, d in enumerate(report["drives"])
              if d["selfTest"]["log"]["values"].get("selfTestLog", {}).get("entries")]
    if not logged:
        print("FAIL no drive of the demo machine has entries in its self-test log")
        return False
    changed = copy.deepcopy(report)
    del changed["drives"][logged[0]]["selfTest"]["log"]["values"]["selfTestLog"]["checksumValid"]
    changes.append(("a self-test log's key gone", changed))
    changed = copy.deepcopy(report)
    entry = changed["drives"][logged[0]]["selfTest"]["log"]["values"]["selfTestLog"]["entries"][0]
    entry["powerOnHours"] = int(entry["powerOnHours"])
    changes.append(("a self-test entry's counter as a number", changed))
    ok = True
    for what, document in changes:
        if validators["reportOutput"].is_valid(document):
            print(f"FAIL the schema accepts {what}")
            ok = False
    return ok


def check_history(run, validator, fixture, demo):
    """history --json on a written history: hours and samples, counters past 2^53 as their
    exact digits, and the schema refusing such a counter as a number."""
    with tempfile.TemporaryDirectory() as folder:
        database = str(Path(folder) / "history.db")
        if subprocess.run([fixture, database], timeout=120).returncode != 0:
            run.fail("the history fixture could not write its database")
            return False
        document = run.output(demo, "--json", "history", "--db", database)
    run.check(validator, document, "history")
    rows = (document or {}).get("rows", [])
    spans = {row.get("span") for row in rows}
    nvme = [row for row in rows if row.get("namespace") == 1 and row.get("span") == "sample"]
    ok = True
    if not {"hour", "sample"} <= spans:
        print(f"FAIL history: spans {sorted(spans)}, not both hours and samples")
        ok = False
    if not nvme or nvme[0]["values"].get("power_on_hours") != str(2**53 + 7) \
            or nvme[0]["raw"].get("unsafe_shutdowns") != str(2**63 + 5):
        print("FAIL history: the NVMe counters are not their exact digits")
        ok = False
    if nvme:
        changed = copy.deepcopy(document)
        changed["rows"][rows.index(nvme[0])]["values"]["power_on_hours"] = 2**53 + 7
        if validator.is_valid(changed):
            print("FAIL the schema accepts a history counter as a number")
            ok = False
    return ok


def main():
    cli, source = sys.argv[1], Path(sys.argv[2])
    schema = json.loads((source / "docs" / "kestrel-cli.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validators = {name: validator_for(schema, name)
                  for name in ("scanOutput", "osOutput", "stepOutput", "stepsOutput", "reportOutput",
                               "historyOutput")}
    run = Run(cli)
    ok = check_version(schema, source / "tests" / "cli" / "schema_versions.txt")
    demo_report = None
    for machine in sorted((source / "machines").glob("*.json")):
        run.check(validators["scanOutput"], run.output(machine, "--json"), f"{machine.name} scan")
        run.check(validators["osOutput"], run.output(machine, "--json", "os"), f"{machine.name} os")
        report = run.output(machine, "report")
        run.check(validators["reportOutput"], report, f"{machine.name} report")
        if machine.stem == "demo":
            demo_report = report
        for drive in (report or {}).get("drives", []):
            path = drive["devicePath"]
            for command in ("identify", "smart", "geometry"):
                run.check(validators["stepOutput"], run.output(machine, "--json", command, path),
                          f"{machine.name} {command} {path}")
            run.check(validators["stepsOutput"], run.output(machine, "--json", "vendor", path),
                      f"{machine.name} vendor {path}")
            for action in ("status", "log", "abort"):
                run.check(validators["stepOutput"],
                          run.output(machine, "--json", "selftest", action, path),
                          f"{machine.name} selftest {action} {path}")
    if demo_report is None or not check_strictness(validators, demo_report):
        ok = False
    if not check_history(run, validators["historyOutput"], sys.argv[3],
                         source / "machines" / "demo.json"):
        ok = False
    print(f"{run.checked} documents validated, {run.failures} failure(s)")
    return 0 if ok and run.failures == 0 and run.checked > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
