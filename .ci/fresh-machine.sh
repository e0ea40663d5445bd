#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's set-up on machines that have nothing: a minimal Debian 12
# and a minimal Debian 13 root from mmdebstrap, each with /tmp a tmpfs (as
# Debian 13 has it), where, exactly as the READMEs write them (taken from
# between their markers, in the READMEs of the commit that is cloned):
#   - as a normal user, before anything is installed: tools/install-deps.sh
#     without sudo must print the apt-get line for root, and fail;
#   - as root in a clean clone: the Install section's package line (the
#     packaging tools, the packages built there and installed with apt),
#     then the installed program and manual page; quick-start line 1 and
#     the Install section's line for a build; quick-start line 2, where no
#     test may be skipped;
#   - as a normal user in a clone of its own: quick-start line 2, where
#     only the tests that need real root (RootOnly*) may be skipped; the
#     tests that need the installed package (ctest --preset
#     installed-package), where none may be; then quick-start line 1 and
#     the Install section's line for a user;
#   - as the user, against the installed package: the README's programs
#     for each way in, and the examples' meter lines, whose output must be
#     what their READMEs show;
#   - the library package, used by the package test's consumer project.
# Must run as root (mmdebstrap, namespaces). KEEP_ROOT=1 keeps the roots;
# RELEASES="trixie" (say) checks only those of bookworm and trixie.
set -euo pipefail
# The whole script is one block, read in full before it runs: bash reads a
# script as it goes, and a checkout that changes this file meanwhile would
# have it carry on in the middle of a line.
{
cd "$(dirname "$0")/.."
repo=$PWD
user=tester
# The commit checked: the one checked out when this starts, whatever
# happens to the tree meanwhile.
commit=$(git rev-parse HEAD)

# One line of shell between "<!-- MARKER -->" and the next
# "<!-- end KIND -->" (KIND the marker's word before the colon), code fences
# left out, from the README of the commit that the roots get clones of.
readme_line() {
  local lines
  lines=$(awk -v start="<!-- $1 -->" -v end="<!-- end ${1%%:*} -->" '
      $0 == start { on = 1; next }
      on && $0 == end { exit }
      on && !/^```/ && NF { print }' <(git show "$commit:README.md"))
  if [[ -z $lines || $(wc -l <<<"$lines") -ne 1 ]]; then
    echo "README.md: no single line \"$1\"" >&2
    return 1
  fi
  printf '%s\n' "$lines"
}
package_line=$(readme_line "install: package")
program_line=$(readme_line "quick-start: program")
install_line=$(readme_line "install: build")
user_install_line=$(readme_line "install: user")
tests_line=$(readme_line "quick-start: tests")

read -r -a releases <<<"${RELEASES:-bookworm trixie}"
declare -A release_name=([bookworm]="Debian 12" [trixie]="Debian 13")
for release in "${releases[@]}"; do
  [[ -n ${release_name[$release]:-} ]] || { echo "fresh machine: no release $release" >&2; exit 2; }
done

work=$(mktemp -d /var/tmp/logtable-fresh.XXXXXX)
root=
log=$work/step.log

# Every step runs in namespaces of its own (below), so nothing it started
# outlives it and nothing it mounted is left: the root is plain files.
cleanup() {
  local status=$?
  if ((status != 0)) && [[ -s $log ]]; then
    echo "fresh machine: the last step's output is in $log" >&2
  fi
  if [[ ${KEEP_ROOT:-0} == 1 ]]; then
    echo "fresh machine: roots kept in $work"
  elif ((status != 0)); then
    find "$work" -mindepth 1 -maxdepth 1 ! -name step.log -exec rm -rf {} +
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Makes the root the whole file system of what follows and runs it: the
# host's devices, a sysfs, a shared-memory folder (Wine), a tmpfs on /tmp
# and the /proc of a PID namespace of its own, then pivot_root into it and
# the old root detached. Not chroot: a process in a chroot may not create a user
# namespace, which the tests do as a normal user.
enter_root='
  require "syscall.ph";
  my $root = shift;
  for my $args (["--rbind", $root, $root], ["--rbind", "/dev", "$root/dev"],
                ["-t", "sysfs", "sysfs", "$root/sys"], ["-t", "tmpfs", "tmpfs", "$root/dev/shm"],
                ["-t", "tmpfs", "-o", "mode=1777", "tmpfs", "$root/tmp"]) {
    system("mount", @$args) == 0 or die "mount @$args failed\n";
  }
  my ($new, $old, $detached) = (".", "mnt", "/mnt");
  chdir $root or die "$root: $!\n";
  syscall(&SYS_pivot_root, $new, $old) == 0 or die "pivot_root: $!\n";
  chdir "/" or die "/: $!\n";
  syscall(&SYS_umount2, $detached, 2) == 0 or die "umount /mnt: $!\n";  # MNT_DETACH
  exec @ARGV or die "$ARGV[0]: $!\n";
'

# Runs a line of shell in the root as USER (root, or the normal user), in
# USER's home, with a clean environment. The line's processes end with it.
in_root() {
  local as=$1 line=$2 home=/root
  [[ $as == root ]] || home=/home/$as
  unshare --mount --pid --fork --propagation private --mount-proc="$root/proc" \
    perl -e "$enter_root" "$root" \
    /usr/bin/setpriv --reuid="$as" --regid="$as" --init-groups \
    /usr/bin/env -i HOME="$home" USER="$as" LOGNAME="$as" TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd && $line" </dev/null
}

step() { printf '\n== %s: %s\n' "${release_name[$release]}" "$*"; }
timings=()
timed() {
  local name=$1 start=$SECONDS; shift
  "$@"
  timings+=("$(printf '%-10s %-40s %4d s' "${release_name[$release]}" "$name" $((SECONDS - start)))")
  echo "== $name: $((SECONDS - start)) s"
}
started=$SECONDS

make_root() {
  # passwd, for useradd, which Debian 13's minimal root leaves out.
  mmdebstrap --quiet --variant=apt --include=passwd "$release" "$root"
  # Clean clones: what is committed, nothing else; one for root and one
  # for the normal user, who owns it.
  git clone --quiet --no-checkout "$repo" "$root/root/logtable"
  git -C "$root/root/logtable" checkout --quiet --detach "$commit"
  in_root root "useradd --create-home --user-group --shell /bin/bash $user"
  git clone --quiet --no-checkout "$repo" "$root/home/$user/logtable"
  git -C "$root/home/$user/logtable" checkout --quiet --detach "$commit"
  chown -R --reference="$root/home/$user" "$root/home/$user/logtable"
}

# Before root installs anything: the normal user, who has no sudo there,
# is told the line to run as root, and the script fails.
no_sudo() {
  local out status=0
  out=$(in_root "$user" 'cd logtable && tools/install-deps.sh --tests' 2>&1) || status=$?
  printf '%s\n' "$out"
  ((status == 1)) && grep -q '^  apt-get update && apt-get install --no-install-recommends .*libgtest-dev' <<<"$out" || {
    echo "fresh machine: install-deps.sh as a normal user without sudo: status $status, no apt-get line" >&2
    return 1; }
}

echo_line() { printf '%s$ %s\n' "${2:+($2) }" "$1"; }

package_line() {
  echo_line "$package_line"
  # apt's output goes to the log alone; package.sh's report is shown.
  in_root root "cd logtable && $package_line" >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
  sed -n '/^dpkg-buildpackage: logtable/,/^packages in /p' "$log"
  in_root root 'cd "$(mktemp -d)" && logtable 2048 65535 &&
    cmp logarithm.txt /root/logtable/tests/fixtures/logarithm_2048_65535.txt &&
    echo "the installed logtable writes the expected file" &&
    test "$(man -w logtable)" = /usr/share/man/man1/logtable.1.gz && echo "man -w logtable: $(man -w logtable)" &&
    test -f /usr/share/logtable/avr/log10lookup.asm && echo "the routines are in /usr/share/logtable/avr/"'
}

program_line() {
  echo_line "$program_line"
  in_root root "cd logtable && $program_line"
  cmp "$root/root/logtable/logarithm.txt" tests/fixtures/logarithm_2048_65535.txt
  echo "quick-start line 1 wrote the expected file"
}

install_line() {
  echo_line "$install_line"
  in_root root "cd logtable && $install_line"
  in_root root 'cd "$(mktemp -d)" && /usr/local/bin/logtable 2048 65535 &&
    cmp logarithm.txt /root/logtable/tests/fixtures/logarithm_2048_65535.txt &&
    test -f /usr/local/share/man/man1/logtable.1 && test -f /usr/local/share/logtable/avr/log10lookup.asm &&
    echo "the program, its manual page and the routines are in /usr/local"'
}

# LINE (a test run in the clone) as AS; the tests whose names match
# ALLOWED may skip, and no other.
test_run() {
  local as=$1 allowed=$2 line=$3 skipped
  echo_line "$line" "$as"
  # The suite's output goes to the log as well, for the skip check below.
  in_root "$as" "cd logtable && $line" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  ((status == 0)) || return "$status"
  grep -q '^100% tests passed' "$log" || { echo "no passing test summary" >&2; return 1; }
  # CTest lists every test that did not run, one a line: "  N - NAME (Skipped)".
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Disabled\|Not Run\))$/\1/p' "$log")
  if grep -qvE "$allowed" <<<"$skipped"; then
    echo "fresh machine: tests were skipped as $as:" >&2
    grep -vE "$allowed" <<<"$skipped" >&2
    return 1
  fi
  echo "as $as: $(grep -c . <<<"$skipped") tests skipped${skipped:+ (tests that need real root)}"
}

# Quick-start line 2 as AS; the tests whose names match ALLOWED may skip.
tests_line() { test_run "$1" "$2" "$tests_line"; }

# The tests that need the installed package (the installed-package test
# preset, which the default one leaves out), as the user in the build of
# quick-start line 2: none may skip.
package_tests() { test_run "$user" '^$' "ctest --preset installed-package"; }

# Quick-start line 1 and the Install section's line for a user, as the
# user, in the clone where line 2 ran; then the program from ~/.local.
user_install() {
  echo_line "$program_line" "$user"
  in_root "$user" "cd logtable && $program_line"
  echo_line "$user_install_line" "$user"
  in_root "$user" "cd logtable && $user_install_line"
  in_root "$user" 'cd "$(mktemp -d)" && ~/.local/bin/logtable 2048 65535 &&
    cmp logarithm.txt ~/logtable/tests/fixtures/logarithm_2048_65535.txt &&
    test -f ~/.local/share/man/man1/logtable.1 && test -f ~/.local/share/logtable/avr/log10lookup.asm &&
    echo "the program, its manual page and the firmware files are in ~/.local"'
}

# The README's program for each way in, built as its lines say, as the
# user in a folder of its own, against the installed package: between
# "<!-- way in: WAY FILE -->" and "<!-- end way in -->", the first fenced
# block is FILE, the second the lines (tools/readme_ways_in.awk, which the
# suite runs against the build tree too).
ways_in() {
  local ways=$root/home/$user/ways-in way
  rm -rf "$ways"
  mkdir "$ways"
  git show "$commit:README.md" | awk -v dir="$ways" -f <(git show "$commit:tools/readme_ways_in.awk")
  chown -R --reference="$root/home/$user" "$ways"
  local count=0
  for way in "$ways"/*/; do
    way=$(basename "$way")
    echo "$way: $(cd "$ways/$way" && ls | grep -vx lines.sh), then"
    sed 's/^/$ /' "$ways/$way/lines.sh"
    in_root "$user" "cd ways-in/$way && bash -e lines.sh" ||
      { echo "fresh machine: the README's $way program did not build as written" >&2; return 1; }
    count=$((count + 1))
  done
  ((count == 3)) || { echo "fresh machine: $count README programs, not 3 (avra, avr-gcc, Arduino)" >&2; return 1; }
  echo "the README's programs for avra, avr-gcc and Arduino build against the package"
}

# The examples' meter lines (between "<!-- meter: NAME -->" and
# "<!-- end meter -->") as the user, each in a new folder, with the
# routines and examples the package installed (path/to/firmware/FOLDER and
# path/to/examples/FOLDER are /usr/share/logtable/FOLDER and
# /usr/share/logtable/examples/FOLDER): what simavr
# prints must hold the lines the README shows for NAME ("<!-- meter output: NAME -->"). Lines that need
# more than the package (a build's zip, a test tool: another path/to/)
# are left to the suite, which runs every block from the tree.
meters() {
  local readme name lines shown printed ran=0
  for readme in $(git ls-tree --name-only "$commit" firmware/ examples/ | sed 's|$|/README.md|'); do
    git cat-file -e "$commit:$readme" 2>/dev/null || continue
    for name in $(git show "$commit:$readme" | sed -n 's/^<!-- meter: \(.*\) -->$/\1/p'); do
      lines=$(marked "$readme" "meter: $name" "end meter")
      shown=$(marked "$readme" "meter output: $name" "end meter output")
      [[ -n $lines && -n $shown ]] || { echo "$readme: no lines or no output for the meter $name" >&2; return 1; }
      lines=${lines//path\/to\/examples/\/usr\/share\/logtable\/examples}
      lines=${lines//path\/to\/firmware/\/usr\/share\/logtable}
      if [[ $lines == *path/to/* ]]; then
        echo "$readme, $name: needs more than the package (left to the suite)"
        continue
      fi
      echo_line "${lines//$'\n'/$'\n'$ }" "$user"
      printed=$(in_root "$user" "cd \"\$(mktemp -d)\" && set -e && $lines" 2>&1 >/dev/null | sed 's/\x1b\[[0-9;]*m//g') ||
        { printf '%s\n' "$printed" | tail -n 20 >&2; echo "fresh machine: the $name meter lines failed" >&2; return 1; }
      [[ $printed == *"$shown"* ]] || {
        printf '%s\n' "$printed" | tail -n 20 >&2
        echo "fresh machine: the $name meter did not print the lines of $readme" >&2; return 1; }
      echo "$readme, $name: the $(wc -l <<<"$shown") lines the README shows"
      ran=$((ran + 1))
    done
  done
  ((ran > 0)) || { echo "fresh machine: no meter lines ran" >&2; return 1; }
}

# The lines between "<!-- START -->" and "<!-- END -->" in README, code
# fences and blank lines left out.
marked() {
  awk -v start="<!-- $2 -->" -v end="<!-- $3 -->" '
      $0 == start { on = 1; next } on && $0 == end { exit }
      on && !/^```/ && NF { print }' <(git show "$commit:$1")
}

# The library package, used by the consumer project of the package test.
dev_package() {
  in_root root "cd /root/logtable && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./build/package/logtable-dev_*.deb &&
           cmake -S tests/package -B /tmp/consumer >/dev/null &&
           cmake --build /tmp/consumer >/dev/null && /tmp/consumer/consumer && echo 'find_package(logtable) works'"
}

for release in "${releases[@]}"; do
  root=$work/$release
  step "a new root (mmdebstrap --variant=apt $release), clones for root and $user"
  timed "root, user and clones" make_root
  step "tools/install-deps.sh --tests as $user, without sudo"
  timed "install-deps.sh without sudo" no_sudo
  step "README Install, the Debian package (root)"
  timed "package tools, build, install" package_line
  step "README quick start, line 1 (root)"
  timed "README line 1 (program)" program_line
  step "README Install, from the build (root)"
  timed "install from the build" install_line
  step "README quick start, line 2 (root)"
  timed "README line 2 (root)" tests_line root '^$'
  step "README quick start, line 2 ($user)"
  timed "README line 2 ($user)" tests_line "$user" '^$|(^|/)RootOnly'
  step "the tests that need the installed package ($user)"
  timed "installed-package tests ($user)" package_tests
  step "README quick start, line 1, and Install for a user ($user)"
  timed "README line 1, install into ~/.local" user_install
  step "the README's programs for each way in ($user, the package)"
  timed "README ways in" ways_in
  step "the examples' meter lines ($user, the package)"
  timed "examples' meter lines" meters
  step "the library package"
  timed "library package" dev_package
  [[ ${KEEP_ROOT:-0} == 1 ]] || rm -rf "$root"
done

printf '\n== fresh machine: all passed\n'
printf '%s\n' "${timings[@]}"
printf '%-51s %4d s\n' "total" $((SECONDS - started))
rm -f "$log"
exit
}
