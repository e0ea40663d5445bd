#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares a whole run of the generator with two minimal C programs that
# write the same bytes: "truncate" (fopen, fwrite, fclose) and "replace"
# (a temporary file, one write, fsync, close, rename, fsync of the
# directory: the least for the generator's promise that the name holds
# the earlier file or the whole new one, after a crash too). ROUNDS
# hyperfine calls run the three side by side, in a folder on the same
# file system; each round gives a ratio of medians, and for each baseline
# the median ratio over the rounds is printed.
#   bench/run.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND]   (default: build 15 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-15}
runs=${3:-100}
exe=$build/app/logtable
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v hyperfine >/dev/null || { echo "hyperfine not found (apt-get install hyperfine)"; exit 1; }
command -v python3 >/dev/null || { echo "python3 not found"; exit 1; }
[ -x "$exe" ] || { echo "build the generator first: cmake --preset default && cmake --build --preset default"; exit 1; }

(cd "$work" && "$exe" 2048 65535 >/dev/null)
od -An -v -tu1 "$work/logarithm.txt" | tr -s ' \n' ',' | sed 's/^,//' > "$work/include_bytes.h"
cp "$work/logarithm.txt" "$work/expected.txt"
for b in baseline baseline_replace; do
  cc -O2 -I"$work" -o "$work/$b" "$root/bench/$b.c"
  (cd "$work" && rm -f logarithm.txt && ./$b >/dev/null && cmp logarithm.txt expected.txt)
done

cd "$work"
for ((i = 1; i <= rounds; i++)); do
  hyperfine -N --style none --warmup 10 --runs "$runs" --export-json "round$i.json" \
    -n truncate ./baseline -n replace ./baseline_replace -n logtable "$exe 2048 65535" >/dev/null
done
python3 - "$rounds" <<'PY'
import json, statistics, sys
rounds = int(sys.argv[1])
med = {"truncate": [], "replace": [], "logtable": []}
for i in range(1, rounds + 1):
    for r in json.load(open(f"round{i}.json"))["results"]:
        med[r["command"]].append(r["median"])
for name, values in med.items():
    print(f"{name:9s} median {statistics.median(values) * 1e3:.3f} ms")
for base in ("truncate", "replace"):
    ratios = [l / b for l, b in zip(med["logtable"], med[base])]
    print(f"logtable / {base}: median ratio {statistics.median(ratios):.3f} "
          f"(rounds {min(ratios):.3f} to {max(ratios):.3f})")
PY
