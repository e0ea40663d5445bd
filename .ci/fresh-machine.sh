#!/usr/bin/env bash
# The README's set-up on a machine that has nothing: builds a minimal
# Debian 12 root with mmdebstrap, installs the Debian package built by
# .ci/package.sh there and runs it, then runs the README's two quick-start
# lines in a clean clone, exactly as README.md writes them (taken from
# between their markers). Fails if a step fails or if any test is skipped.
# Must run as root (chroot, mount). KEEP_ROOT=1 keeps the root afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

arch=$(dpkg --print-architecture)
debs=(build/package/logtable_*_"$arch".deb)
devdebs=(build/package/logtable-dev_*_"$arch".deb)
[[ -f ${debs[0]} && -f ${devdebs[0]} ]] || {
  echo "no packages in build/package/: run .ci/package.sh first" >&2; exit 1; }

# One line of shell between "<!-- quick-start: NAME -->" and the next
# "<!-- end quick-start -->", code fences left out, from the README of the
# commit that the root gets a clone of.
readme_line() {
  local lines
  lines=$(awk -v start="<!-- quick-start: $1 -->" '
      $0 == start { on = 1; next }
      on && $0 == "<!-- end quick-start -->" { exit }
      on && !/^```/ && NF { print }' <(git show HEAD:README.md))
  if [[ -z $lines || $(wc -l <<<"$lines") -ne 1 ]]; then
    echo "README.md: no single quick-start line \"$1\"" >&2
    return 1
  fi
  printf '%s\n' "$lines"
}
program_line=$(readme_line program)
tests_line=$(readme_line tests)

root=$(mktemp -d /var/tmp/logtable-fresh.XXXXXX)
log=$root.log

# Every exit path: stop what still runs in the root (a wineserver, say),
# unmount what was mounted there (by the tests too), deepest first, and
# remove the root only when nothing is mounted in it any more.
cleanup() {
  local status=$? pid target
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null || true
  done
  for target in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done
  if ((status != 0)) && [[ -s $log ]]; then
    echo "fresh machine: the suite's output is in $log" >&2
  fi
  if findmnt -rn -o TARGET | grep -qF "$root/"; then
    echo "fresh machine: mounts left under $root; not removing it" >&2
  elif [[ ${KEEP_ROOT:-0} == 1 ]]; then
    echo "fresh machine: root kept in $root"
  else
    rm -rf "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

step() { printf '\n== %s\n' "$*"; }
timings=()
timed() {
  local name=$1 start=$SECONDS; shift
  "$@"
  timings+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$1"
}

make_root() {
  rmdir "$root"
  mmdebstrap --quiet --variant=apt bookworm "$root"
  # What the tests need: processes, devices, a shared-memory folder (Wine)
  # and the kernel's view of itself; each tmpfs the tests mount goes below.
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs tmpfs "$root/dev/shm"
  # A clean clone: what is committed, nothing else.
  git clone --quiet "$repo" "$root/root/logtable"
  cp "${debs[0]}" "${devdebs[0]}" "$root/tmp/"
}

install_package() {
  in_root "cd /tmp && apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "${debs[0]}")"
  in_root 'cd "$(mktemp -d)" && logtable 2048 65535 && cmp logarithm.txt /root/logtable/tests/fixtures/logarithm_2048_65535.txt && echo "the installed program writes the expected file"'
}

program_line() {
  echo "$ $program_line"
  in_root "cd /root/logtable && $program_line"
  cmp "$root/root/logtable/logarithm.txt" tests/fixtures/logarithm_2048_65535.txt
}

tests_line() {
  echo "$ $tests_line"
  # The suite's output goes to the log as well, for the skip check below.
  in_root "cd /root/logtable && $tests_line" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  ((status == 0)) || return "$status"
  grep -q '^100% tests passed' "$log" || { echo "no passing test summary" >&2; return 1; }
  if grep -qE 'tests did not run|\(Skipped\)|\*\*\*Skipped|\(Disabled\)' "$log"; then
    echo "fresh machine: tests were skipped:" >&2
    grep -E '\(Skipped\)|\(Disabled\)|\*\*\*Skipped' "$log" >&2
    return 1
  fi
  echo "no test skipped"
}

# The library package, used by the consumer project of the package test.
dev_package() {
  in_root "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "${devdebs[0]}") &&
           cmake -S /root/logtable/tests/package -B /tmp/consumer >/dev/null &&
           cmake --build /tmp/consumer >/dev/null && /tmp/consumer/consumer && echo 'find_package(logtable) works'"
}

step "Debian 12 root (mmdebstrap --variant=apt bookworm)"
timed "root and clone" make_root
step "apt-get install ./$(basename "${debs[0]}")"
timed "package install and run" install_package
step "README quick start, line 1"
timed "README line 1 (program)" program_line
step "README quick start, line 2"
timed "README line 2 (whole suite)" tests_line
step "apt-get install ./$(basename "${devdebs[0]}")"
timed "library package" dev_package

step "fresh machine: all passed"
printf '%s\n' "${timings[@]}"
rm -f "$log"
