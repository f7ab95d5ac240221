#!/usr/bin/env bash
# Runs a command under a fresh Xvfb display of its own and exits with the
# command's status:
#
#   bash scripts/with-xvfb.sh ctest --test-dir build/plain
#
# Xvfb picks a free display number itself (-displayfd); it listens on its
# local socket only and lets every local client in (-nolisten tcp -ac), so no
# xauth cookie is needed. DISPLAY is exported to the command and Xvfb is
# stopped afterwards, also when the command fails or is interrupted.
# XVFB_SCREEN sets the screen (default 1280x1024x24).
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 "${XVFB_SCREEN:-1280x1024x24}" \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

# Xvfb writes the display number once it accepts clients.
display=""
for _ in $(seq 1 200); do
  display=$(tr -dc '0-9' <"$work/display")
  [ -n "$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb gave no display number within 10 seconds" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$display"
unset XAUTHORITY
"$@"
status=$?
exit "$status"
