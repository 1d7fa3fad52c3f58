#!/usr/bin/env bash
# Sets up the machine, builds Kestrel and runs it on the embedded demo machine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" >/dev/null
for drive in 0 1 2 3; do
  echo "== \\\\.\\PhysicalDrive$drive"
  build/native/cli/kestrel-cli identify "\\\\.\\PhysicalDrive$drive" || true
done
