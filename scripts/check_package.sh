#!/usr/bin/env bash
# Checks the Debian packages cpack wrote in a build folder: lintian finds no
# error or warning (the overrides say why the suite's layout differs), the
# desktop entry and the AppStream metadata validate, every program has its
# manual page, and the packaged programs run from the unpacked package.
#
#   bash scripts/check_package.sh BUILD-FOLDER
set -euo pipefail
build=${1:?usage: check_package.sh BUILD-FOLDER}
deb=$(ls "$build"/qxd_*.deb)
ddeb=$(ls "$build"/qxd-dbgsym_*.ddeb)
work=$(mktemp -d "${TMPDIR:-/tmp}/qxd-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "   lintian"
status=0
report=$(lintian --fail-on error,warning "$deb" "$ddeb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$status" = 0 ] || { echo "lintian found errors or warnings"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
root=$work/root
echo "   desktop entry and AppStream metadata"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null
grep -qx 'Exec=/usr/lib/tallyra/sys/qxd' "$root"/usr/share/applications/*.desktop
icon=$(sed -n 's/^Icon=//p' "$root"/usr/share/applications/*.desktop)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "no icon $icon"; exit 1; }

echo "   manual pages and versions"
for program in usr/bin/qxreg usr/bin/qxdb usr/bin/qxstatus usr/lib/tallyra/sys/qxd usr/lib/tallyra/sys/qxd-download; do
  name=${program##*/}
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || { echo "no manual page for $name"; exit 1; }
  zcat "$root/usr/share/man/man1/$name.1.gz" | grep -q '^\.SH DESCRIPTION' || { echo "$name.1 is empty"; exit 1; }
  "$root/$program" --version | grep -qx "$name (qxd) [0-9.]*" || { echo "$name --version"; exit 1; }
done
echo "   qxdb init from the package"
"$root/usr/bin/qxdb" init "$work/inst/sys" --edition 0 --customer 123 >/dev/null
for file in QX.ini QXsecret.ini QXSYS.MDW QXSYS.MDB; do
  [ -f "$work/inst/sys/$file" ] || { echo "qxdb init wrote no $file"; exit 1; }
done
"$root/usr/bin/qxdb" --secrets "$work/inst/sys" dump "$work/inst/sys/QXSYS.MDB" Lock | grep -q '^Maintenance'
