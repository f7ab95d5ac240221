#!/usr/bin/env bash
# Checks the systemd user units of the scheduled maintenance as installed:
# installs the build into a temporary prefix and runs `systemd-analyze verify`
# on an instance of the service and of its timer. Any message (also a warning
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

# A user manager needs a runtime folder, also where no session made one.
mkdir -m 700 "$work/runtime"
out=$(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" SYSTEMD_LOG_COLOR=0 \
        systemd-analyze verify --user "./qxd-maintenance@$instance.service" "./qxd-maintenance@$instance.timer" 2>&1) ||
  { echo "check-units: systemd-analyze verify failed:"; echo "$out"; exit 1; }
if [ -n "$out" ]; then
  echo "check-units: systemd-analyze verify warns:"
  echo "$out"
  exit 1
fi
echo "check-units: qxd-maintenance@.service and .timer verify"
