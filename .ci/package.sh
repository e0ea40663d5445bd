#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from a copy of the source tree (dpkg-buildpackage
# writes them beside the tree it builds, so nothing lands outside the copy),
# checks their contents, the manual pages against the files they name, and
# lintian (any error or warning fails), and leaves them in build/package/.
# Needs what tools/install-deps.sh --package installs.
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

# The files git knows of, untracked ones included, without build output;
# in a tree without git (or a machine without it), the tree without build/.
src=$work/logtable-$version
mkdir "$src"
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -xf - -C "$src"
else
  tar -cf - --exclude=./build --exclude=./.git . | tar -xf - -C "$src"
fi

echo "dpkg-buildpackage: logtable $version"
start=$SECONDS
(cd "$src" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log"; echo "dpkg-buildpackage failed" >&2; exit 1; }
echo "dpkg-buildpackage: $((SECONDS - start)) s"

arch=$(dpkg --print-architecture)
deb=$work/logtable_${version}_${arch}.deb
# The package's files, one absolute path a line, folders without a final /.
files_of() { dpkg-deb -c "$1" | awk '{print substr($6, 2)}' | sed 's|/$||'; }
# The files it must hold, as cmake/ShippedFiles.cmake lists them under the
# prefix (/usr), and no other but Debian's own (copyright, changelog.gz):
# Debian compresses the manual pages and the documents.
cmake -DLIST_TO="$work/shipped_files.txt" -P cmake/ShippedFiles.cmake
sed -e 's|^|/usr/|' -e 's|^\(/usr/share/man/.*\)$|\1.gz|' -e 's|^\(/usr/share/doc/.*\.md\)$|\1.gz|' \
  "$work/shipped_files.txt" | sort >"$work/expected_files.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' |
  grep -vxE '/usr/share/doc/logtable/(copyright|changelog\.gz)' | sort >"$work/packaged_files.txt"
if ! cmp -s "$work/expected_files.txt" "$work/packaged_files.txt"; then
  echo "$deb does not hold the files that cmake/ShippedFiles.cmake lists (< listed only, > packaged only):" >&2
  diff "$work/expected_files.txt" "$work/packaged_files.txt" | grep '^[<>]' >&2
  exit 1
fi
echo "$(basename "$deb"): the $(wc -l <"$work/expected_files.txt") files that cmake/ShippedFiles.cmake lists, and no other"

# The READMEs under /usr/share/doc are all compressed: dh_compress leaves
# files below 4 kB alone, which would ship one plain beside .gz siblings.
plain=$(files_of "$deb" | grep -E '^/usr/share/doc/.*\.md$' || true)
if [[ -n $plain ]]; then
  echo "$deb holds documentation left uncompressed:" $plain >&2
  exit 1
fi

# Every path under /usr that a packaged manual page names is a file or
# folder of that package.
for pkg in "$work"/*.deb; do
  for page in $(files_of "$pkg" | grep -E '^/usr/share/man/man[1-9]/.*\.gz$'); do
    names=$(dpkg-deb --fsys-tarfile "$pkg" | tar -xOf - ".$page" | zcat |
              sed -e 's/\\[%&]//g' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' | grep -oE '/usr/[A-Za-z0-9_.+/-]*' |
              sed -e 's/[.,]*$//' -e 's|/$||' | sort -u)
    for name in $names; do
      # grep reads the whole list: with -q it would stop at the match, and
      # the listing, cut off, would fail the pipe (pipefail).
      files_of "$pkg" | grep -xF "$name" >/dev/null || {
        echo "$(basename "$pkg"): $page names $name, which the package does not hold" >&2; exit 1; }
    done
    echo "$page: every /usr path it names is in $(basename "$pkg")${names:+:} $(echo $names)"
  done
done

echo "lintian:"
lintian --fail-on error,warning --info --display-info "$work"/logtable_"${version}"_"${arch}".changes

cp "$work"/*.deb "$out"/
echo "packages in $out/: $(cd "$out" && echo *.deb)"
