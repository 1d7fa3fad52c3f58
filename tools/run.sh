#!/usr/bin/env bash
# Sets up the machine, builds Kestrel and runs it on the embedded demo machine. Until the
# window exists this is kestrel-cli: the drive list as the window shows it, then what the
# first of the maker's drives reports (S.M.A.R.T. table, vendor pages, geometry).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" >/dev/null
cli=build/native/cli/kestrel-cli
drive='\\.\PhysicalDrive0'
echo "== drives of the demo PC"
$cli
for command in smart vendor geometry; do
  echo
  echo "== kestrel-cli $command $drive"
  $cli "$command" "$drive" || true
done
