#!/usr/bin/env bash
# Builds the libFuzzer target of eval_hyp2f1_vec with clang (preset "fuzz",
# in build-fuzz/), replays the committed corpus fuzz/corpus, then fuzzes for
# QELM_FUZZ_SECONDS (default 90) starting from it.  New inputs go to a
# temporary directory; the committed corpus is only read.  A crash, an
# invariant failure, a sanitizer report or an input slower than 20 s fails
# the step and leaves the input in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${QELM_FUZZ_SECONDS:-90}

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz --target fuzz_eval_hyp2f1_vec -j"$(nproc)"
fuzzer=build-fuzz/fuzz/fuzz_eval_hyp2f1_vec
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options=(-timeout=20 -rss_limit_mb=2048 -max_len=512 -artifact_prefix="$artifacts/")
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "-- replaying fuzz/corpus ($(ls fuzz/corpus | wc -l) inputs)"
"$fuzzer" "${options[@]}" -runs=0 fuzz/corpus > "$work/replay.log" 2>&1 ||
  { tail -40 "$work/replay.log"; exit 1; }

echo "-- fuzzing for $seconds s"
mkdir "$work/corpus"
status=0
"$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  "$work/corpus" fuzz/corpus > "$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -E -A30 'ERROR|invariant violated|runtime error|deadly signal|timeout' "$work/fuzz.log" | head -60
  echo "fuzzing failed; the input is in $artifacts/"
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/fuzz.log")
corpus=$(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -1 | sed -E 's/.*corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/')
echo "fuzz: $runs executions ($rate/s), corpus $corpus (units/bytes), no failure"
