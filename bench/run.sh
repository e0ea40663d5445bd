#!/usr/bin/env bash
# Compares a whole run of the generator with a minimal C program that
# writes the same bytes, side by side with hyperfine.
#   bench/run.sh [BUILD_DIR]      (default: build, the default preset's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
exe=$build/app/logtable
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v hyperfine >/dev/null || { echo "hyperfine not found (apt-get install hyperfine)"; exit 1; }
[ -x "$exe" ] || { echo "build the generator first: cmake --preset default && cmake --build --preset default"; exit 1; }

(cd "$work" && "$exe" 2048 65535 >/dev/null)
od -An -v -tu1 "$work/logarithm.txt" | tr -s ' \n' ',' | sed 's/^,//' > "$work/include_bytes.h"
cc -O2 -I"$work" -o "$work/baseline" "$root/bench/baseline.c"
cp "$work/logarithm.txt" "$work/expected.txt"
(cd "$work" && ./baseline >/dev/null && cmp logarithm.txt expected.txt)

cd "$work"
hyperfine -N --warmup 50 --runs 2000 \
  -n baseline "./baseline" \
  -n logtable "$exe 2048 65535" \
  "${@:2}"
