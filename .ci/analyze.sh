#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis of the project's own code: clang-tidy (.clang-tidy) and
# cppcheck (.cppcheck-suppressions). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-tidy reads the compile commands of the clang builds: ci-clang for
# the library and the driver, fuzz for the fuzz target.
cmake --preset ci-clang >/dev/null
cmake --preset fuzz >/dev/null
tidy() {
  local build=$1; shift
  # Only the findings: not the count of warnings in system headers.
  printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>&1 |
    { grep -v '^[0-9]* warnings\? generated\.$' || true; }
}
echo "clang-tidy: logtable/ model/ app/ fuzz/"
# The Windows sources need the Windows headers; the MinGW build compiles
# them with warnings as errors.
tidy build/ci-clang logtable/src/*.cpp model/src/*.cpp $(ls app/*.cpp | grep -v '_windows\.cpp$')
tidy build/fuzz fuzz/*.cpp

echo "cppcheck: logtable/ model/ app/ fuzz/"
cppcheck --std=c++17 --language=c++ --quiet \
  --enable=warning,style,performance,portability,information \
  --inline-suppr --suppressions-list=.cppcheck-suppressions --error-exitcode=1 \
  -I logtable/include -I model/include -I app \
  logtable model app fuzz
echo "static analysis: no findings"
