#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets and runs the argument fuzzer for FUZZ_SECONDS
# (60 by default), starting from the seed corpus. Any crash, sanitizer
# report or disagreement with the model fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset fuzz

seconds=${FUZZ_SECONDS:-60}
out=build/fuzz/run
rm -rf "$out"
mkdir -p "$out/corpus" "$out/findings"
log=$out/arguments_fuzzer.log
echo "arguments_fuzzer: ${seconds} s"
# New inputs go to the first corpus folder, so the seeds stay as checked in.
if ! build/fuzz/fuzz/arguments_fuzzer \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -dict=fuzz/arguments.dict -artifact_prefix="$out/findings/" \
    "$out/corpus" fuzz/corpus/arguments >"$log" 2>&1; then
  tail -n 80 "$log"
  echo "arguments_fuzzer: FAILED; the input that failed is in $out/findings/" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$log"
