#!/bin/sh
# Repairs the debug-symbol package CPack writes: its md5sums name the files by
# their place in CPack's staging folder, its files are executable, and it has
# no documentation folder (Debian's debug packages link theirs to the package's).
#
#   sh repair_dbgsym.sh PACKAGE.ddeb PACKAGE-NAME
set -eu
ddeb=$1 main=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "$ddeb" "$work/root"
cd "$work/root"
find usr -type f -name '*.debug' -exec chmod 0644 {} +
mkdir -p usr/share/doc
ln -s "$main" "usr/share/doc/$main-dbgsym"
find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums
chmod 0644 DEBIAN/md5sums
dpkg-deb --root-owner-group --build "$work/root" "$ddeb" >/dev/null
