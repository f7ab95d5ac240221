#!/usr/bin/env bash
# Checks the systemd user units as installed (the scheduled maintenance and
# the download command): installs the build into a temporary prefix and runs
# `systemd-analyze verify` on an instance of the maintenance service and its
# timer, and on the download's service and timer. Any message (also a warning
# such as an unknown key) fails the check. Needs no running systemd.
#
#   bash scripts/check_units.sh build/plain
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/check-units.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
units="$work/prefix/lib/systemd/user"
instance=$(systemd-escape --path "/media/cd rom/maintenance")
for kind in service timer; do
  cp "$units/qxd-maintenance@.$kind" "$work/qxd-maintenance@$instance.$kind"
done
grep -q "^ExecStart=$work/prefix/lib/tallyra/sys/qxd -5 %f$" "$work/qxd-maintenance@$instance.service" ||
  { echo "check-units: the service does not start the installed tool"; cat "$work/qxd-maintenance@$instance.service"; exit 1; }
for kind in service timer; do
  cp "$units/qxd-download.$kind" "$work/qxd-download.$kind"
done
grep -q "^ExecStart=$work/prefix/lib/tallyra/sys/qxd-download$" "$work/qxd-download.service" ||
  { echo "check-units: the download service does not start the installed command"; cat "$work/qxd-download.service"; exit 1; }

# A user manager needs a runtime folder, also where no session made one.
mkdir -m 700 "$work/runtime"
out=$(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" SYSTEMD_LOG_COLOR=0 \
        systemd-analyze verify --user "./qxd-maintenance@$instance.service" "./qxd-maintenance@$instance.timer" \
          ./qxd-download.service ./qxd-download.timer 2>&1) ||
  { echo "check-units: systemd-analyze verify failed:"; echo "$out"; exit 1; }
if [ -n "$out" ]; then
  echo "check-units: systemd-analyze verify warns:"
  echo "$out"
  exit 1
fi
echo "check-units: qxd-maintenance@.service, qxd-download.service and their timers verify"
