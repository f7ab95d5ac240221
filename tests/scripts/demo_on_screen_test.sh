#!/usr/bin/env bash
# The demo on a display, driven with xdotool as a person at the screen would
# drive it: OK in the start form, the CD folder the demo names typed into the
# folder browser, OK on the selection, OK in each detail-settings window and
# in every box the tool asks, Enter on the completion. The demo must follow
# the whole maintenance across the hand-overs between qxd processes, report
# it completed, and leave no folder behind.
#
#   bash demo_on_screen_test.sh BIN-FOLDER     (exit 77: no display, skipped)
set -uo pipefail
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "no display: skipped"
  exit 77
fi
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/demo-test.XXXXXX")
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null && wait "$demo" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- the demo's output:"
  cat "$scratch/out.log"
  exit 1
}

TMPDIR=$scratch bash "$root/scripts/demo.sh" --bin "$bin" >"$scratch/out.log" 2>&1 &
demo=$!

# What the demo asks the person to choose.
folder=""
for _ in $(seq 1 300); do
  folder=$(sed -n '/choose the folder$/{n;s/^ *//;p;q}' "$scratch/out.log")
  [ -n "$folder" ] && break
  sleep 0.2
done
[ -d "$folder" ] || fail "the demo named no folder to choose"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  local w
  for _ in $(seq 1 300); do
    w=$(visible "$1")
    [ -n "$w" ] && { sleep 0.5; echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
key() { xdotool windowfocus --sync "$1" 2>/dev/null; sleep 0.2; xdotool key "$2"; }

w=$(wait_for '^ﾒﾝﾃﾅﾝｽ$') || fail "no start form"
xdotool mousemove --window "$w" 472 20 click 1
w=$(wait_for 'を指定してください。$') || fail "no folder browser"
xdotool windowfocus --sync "$w"
xdotool type --delay 10 "$folder"
xdotool key Return
sleep 1
# The browser may have only gone into the folder: Enter once more takes it.
[ -n "$(visible 'を指定してください。$')" ] && xdotool key Return
w=$(wait_for '^ﾒﾝﾃﾅﾝｽ\(処理の選択\)$') || fail "no selection form"
xdotool mousemove --window "$w" 404 20 click 1

# Every window that comes up now is answered with its default button, as
# someone reading and confirming would, until the demo ends.
for _ in $(seq 1 900); do
  kill -0 "$demo" 2>/dev/null || break
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in
      ''|'ﾒﾝﾃﾅﾝｽ') ;;  # the start form stays hidden behind the run
      *) sleep 0.5; key "$w" Return; sleep 0.5 ;;
    esac
  done
  sleep 0.2
done
wait "$demo"
status=$?
demo=""
[ "$status" = 0 ] || fail "the demo ended with $status"
grep -q '^demo: the maintenance completed$' "$scratch/out.log" || fail "the demo did not report the completion"
grep -q '^   | .*\[QXD起動\]-1$' "$scratch/out.log" || fail "the demo printed no step of the run"
ls -d "$scratch"/qxd-demo.* >/dev/null 2>&1 && fail "the demo left its folder"
echo "the demo on screen completed:"
sed -n '/result code/,/main program/p' "$scratch/out.log"
exit 0
