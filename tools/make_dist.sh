#!/usr/bin/env bash
# Builds the GNU Octave package qelm-<version>.tar.gz (pkg install layout:
# DESCRIPTION, COPYING, INDEX, post_install.m, inst/qelm.m, src/ with the C++
# sources and a Makefile that calls mkoctfile --mex).  The version is read from
# VERSION, the date from its CHANGELOG.md heading.  The archive is reproducible: sorted
# names, fixed owner and time stamps.
# usage: tools/make_dist.sh [OUTDIR]     (default: build; prints the archive path)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
outdir=${1:-$root/build}

version=$(head -n 1 "$root/VERSION" | tr -d '[:space:]')
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "make_dist: VERSION must hold X.Y.Z, found '$version'" >&2; exit 1
fi
date=$(sed -n -E "s/^## \[${version//./\\.}\] - ([0-9]{4}-[0-9]{2}-[0-9]{2}).*/\1/p" "$root/CHANGELOG.md" | head -n 1)
if [ -z "$date" ]; then
  echo "make_dist: CHANGELOG.md has no heading '## [$version] - YYYY-MM-DD'" >&2; exit 1
fi

name=qelm-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkgdir=$stage/$name
mkdir -p "$pkgdir/inst" "$pkgdir/src"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$root/packaging/DESCRIPTION.in" > "$pkgdir/DESCRIPTION"
cp "$root/packaging/COPYING" "$root/packaging/INDEX" "$root/packaging/post_install.m" "$pkgdir/"
cp "$root/gateway/qelm.m" "$pkgdir/inst/qelm.m"
cp "$root/packaging/Makefile.src" "$pkgdir/src/Makefile"

# The sources keep their folders, so their #include paths hold unchanged.
(cd "$root" && find gateway core driver regions_even regions_odd specfun include/qelm \
   -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
   xargs -0 cp --parents -t "$pkgdir/src")

mkdir -p "$outdir"
archive=$(cd "$outdir" && pwd)/$name.tar.gz
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="$date 00:00:00Z" --mode='u+rwX,go+rX,go-w' -cf - "$name" | gzip -n -9 > "$archive"
echo "$archive"
