#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file names its licence near its top: firmware/ and examples/
# (the routines and programs that end up inside firmware) under 0BSD, the
# rest under MIT.
# Fixtures, corpora, lists and prose are data, not source.
set -euo pipefail
cd "$(dirname "$0")/.."

bad=0
while IFS= read -r f; do
  case $f in
    tests/fixtures/*|fuzz/corpus/*|debian/*|*.md|*.json|*.json.in|*.svg|*.dict|*LICENSE|.gitignore|*/.gitattributes|.clang-tidy|*/.clang-tidy|.cppcheck-suppressions) continue ;;
  esac
  case $f in firmware/*|examples/*) want=0BSD ;; *) want=MIT ;; esac
  if ! head -n 3 "$f" | grep -q "SPDX-License-Identifier: $want\b"; then
    echo "$f: no \"SPDX-License-Identifier: $want\" in its first lines" >&2
    bad=1
  fi
done < <(git ls-files)
((bad == 0)) || exit 1
echo "licences: every source file names its licence"
