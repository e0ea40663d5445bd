#!/usr/bin/env bash
# Builds the Debian packages from a copy of the source tree (dpkg-buildpackage
# writes them beside the tree it builds, so nothing lands outside the copy),
# checks them with lintian (any error fails; warnings are listed) and leaves
# them in build/package/ for the fresh-machine check to install.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/package
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(logtable VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [[ $changelog_version != "$version" ]]; then
  echo "debian/changelog is at $changelog_version, the project at $version" >&2
  exit 1
fi

# The files git knows of, untracked ones included, without build output.
src=$work/logtable-$version
mkdir "$src"
git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -xf - -C "$src"

echo "dpkg-buildpackage: logtable $version"
start=$SECONDS
(cd "$src" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log"; echo "dpkg-buildpackage failed" >&2; exit 1; }
echo "dpkg-buildpackage: $((SECONDS - start)) s"

arch=$(dpkg --print-architecture)
deb=$work/logtable_${version}_${arch}.deb
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -qx './usr/bin/logtable' || {
  echo "$deb holds no /usr/bin/logtable" >&2; exit 1; }
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -qx './usr/share/man/man1/logtable.1.gz' || {
  echo "$deb holds no manual page" >&2; exit 1; }

# Linked against the system's shared C++ runtime, as Debian expects (the
# program may need none of it, and then depends on libc6 alone).
link=$(echo "$src"/obj-*/app/CMakeFiles/logtable.dir/link.txt)
[[ -f $link ]] || { echo "no link command of the packaged program at $link" >&2; exit 1; }
if grep -q -- '-static-lib' "$link"; then
  echo "the packaged program links the C++ runtime statically: $(cat "$link")" >&2; exit 1
fi

echo "lintian:"
lintian --fail-on error --info --display-info "$work"/logtable_"${version}"_"${arch}".changes

cp "$work"/*.deb "$out"/
ls "$out"
