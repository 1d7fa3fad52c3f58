#!/usr/bin/env bash
# Builds the libFuzzer targets with sanitizers and runs each for a while (default 20 s),
# as many at once as there are cores: tools/fuzz.sh [seconds] [target...] (all targets when none named).
# Corpora are kept in build/fuzz/corpus/<target> between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null
# The targets the fuzz-fast preset builds (UBSan only, for speed) fuzz from there; their
# build above, under AddressSanitizer too, then runs every input the run kept.
cmake --preset fuzz-fast >/dev/null
cmake --build --preset fuzz-fast -j"$(nproc)" >/dev/null
fuzzers=()
if [ $# -gt 0 ]; then
  for name in "$@"; do fuzzers+=("build/fuzz/tests/fuzz/$name"); done
else
  fuzzers=(build/fuzz/tests/fuzz/fuzz_*)
fi
# fuzz_one FUZZER: runs one target and prints its one-line summary; fails on a finding.
fuzz_one() {
  local fuzzer=$1 name corpus explorer rate runs summary
  name=$(basename "$fuzzer")
  if [ ! -x "$fuzzer" ]; then echo "fuzz $name: no such target"; return 1; fi
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  local seeds=()  # inputs to start from, kept in the repository (tests/fuzz/seeds/<target>)
  [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
  explorer=$fuzzer
  [ -x "build/fuzz-fast/tests/fuzz/$name" ] && explorer=build/fuzz-fast/tests/fuzz/$name
  if ! "$explorer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build/fuzz/"$name"- \
       "$corpus" "${seeds[@]}" >build/fuzz/$name.log 2>&1; then
    echo "fuzz $name: FAILED, see build/fuzz/$name.log"; tail -20 build/fuzz/$name.log
    return 1
  fi
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' build/fuzz/$name.log)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' build/fuzz/$name.log)
  summary="no crash in ${seconds}s, ${runs:-?} executions, ${rate:-?} exec/s ($(ls "$corpus" | wc -l) inputs in corpus)"
  if [ "$explorer" != "$fuzzer" ]; then
    if ! "$fuzzer" -runs=0 -artifact_prefix=build/fuzz/"$name"-asan- "$corpus" "${seeds[@]}" \
         >build/fuzz/$name-asan.log 2>&1; then
      echo "fuzz $name: FAILED replaying the corpus under AddressSanitizer, see build/fuzz/$name-asan.log"
      tail -20 build/fuzz/$name-asan.log
      return 1
    fi
    summary="$summary under UBSan; the corpus replayed under AddressSanitizer without a finding"
  fi
  echo "fuzz $name: $summary"
}

# Each target runs on one core: as many run at once as there are cores, and their summaries
# are printed in the targets' order.
status=0
pids=()
outputs=()
for fuzzer in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
  output=$(mktemp)
  fuzz_one "$fuzzer" >"$output" 2>&1 &
  pids+=($!)
  outputs+=("$output")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "${outputs[$i]}"
  rm -f "${outputs[$i]}"
done
exit $status
