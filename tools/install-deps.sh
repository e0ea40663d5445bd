#!/usr/bin/env bash
# Installs with apt-get (Debian 12) what building logtable needs; with
# --tests also everything the test suite uses, so that no test is skipped;
# with --ci also the hardening and packaging tools that .ci/run uses.
# Packages already installed are left alone: when nothing is missing, this
# runs no apt-get at all. Not root: apt-get runs through sudo.
#   tools/install-deps.sh [--tests | --ci]
set -euo pipefail

build=(cmake make g++)
tests=(libgtest-dev python3 avra binutils simavr g++-mingw-w64-x86-64 wine wine64
       strace man-db mandoc)
ci=(clang libclang-rt-14-dev clang-tidy cppcheck
    debhelper dpkg-dev fakeroot lintian mmdebstrap git)

case ${1:-} in
  "") packages=("${build[@]}") ;;
  --tests) packages=("${build[@]}" "${tests[@]}") ;;
  --ci) packages=("${build[@]}" "${tests[@]}" "${ci[@]}") ;;
  *) echo "usage: $0 [--tests | --ci]" >&2; exit 2 ;;
esac

installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p installed" <<<"$installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "$0: needs root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
