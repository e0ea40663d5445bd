#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs with apt-get (Debian 12 or 13) what building logtable needs; with
# --tests also everything the test suite uses, so that no test is skipped;
# with --package what building the Debian packages needs (.ci/package.sh);
# with --ci all of these and the hardening and CI tools that .ci/run uses.
# Packages already installed are left alone: when nothing is missing, this
# runs no apt-get at all. Not root: apt-get runs through sudo where sudo
# works without asking (sudo -n true); without sudo, or with one that wants
# a password, it prints the command to run as root and fails, and never
# stops at a prompt.
#   tools/install-deps.sh [--tests | --package | --ci]
set -euo pipefail

build=(cmake make g++)
tests=(libgtest-dev python3 avra binutils simavr gcc-avr avr-libc binutils-avr arduino-mk arduino-core-avr arduino-builder unzip libsimavr-dev
       g++-mingw-w64-x86-64 wine wine64
       strace man-db mandoc xfsprogs e2fsprogs bindfs fuse3 acl
       gcc-arm-none-eabi picolibc-arm-none-eabi qemu-system-arm gcc-riscv64-unknown-elf picolibc-riscv64-unknown-elf)
# qemu-system-riscv32: in qemu-system-misc on Debian 12, in a package of its
# own from Debian 13 on (where qemu-system-misc would bring it and more).
if [[ $(cut -d. -f1 /etc/debian_version 2>/dev/null) == 12 ]]; then
  tests+=(qemu-system-misc)
else
  tests+=(qemu-system-riscv)
fi
package=(build-essential debhelper dpkg-dev fakeroot lintian)
ci=(clang libclang-rt-14-dev clang-tidy cppcheck mmdebstrap git)

case ${1:-} in
  "") packages=("${build[@]}") ;;
  --tests) packages=("${build[@]}" "${tests[@]}") ;;
  --package) packages=("${build[@]}" "${package[@]}") ;;
  --ci) packages=("${build[@]}" "${tests[@]}" "${package[@]}" "${ci[@]}") ;;
  *) echo "usage: $0 [--tests | --package | --ci]" >&2; exit 2 ;;
esac

installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p installed" <<<"$installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  why=
  if ! command -v sudo >/dev/null; then
    why="there is no sudo here"
  elif ! sudo -n true 2>/dev/null; then
    why="sudo wants a password; after sudo -v this script can use it"
  fi
  if [[ -n $why ]]; then
    echo "$0: these packages are missing, and installing them needs root ($why)." >&2
    echo "Run as root:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo -n)
fi
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
