#!/usr/bin/env bash
# The demo: sets up the machine, builds the tool and the suite's stand-ins
# (build/demo, Release), writes a sample installation and sample CDs with
# qxsample in a fresh folder and runs whole maintenances with qxd.
#
#   bash scripts/demo.sh [--headless] [--keep] [--bin FOLDER]
#
# With a usable display ($DISPLAY) the tool is shown for you to drive. Without
# one (or with --headless) it runs under a private Xvfb and is driven twice:
# as the scheduler starts it (-5 with the CD folder) and as a user would (a
# normal start, OK, the CD folder, OK on the selection, OK in each detail
# settings window, the completion). It prints each step of the runs as the
# tool logs it and the outcome (result code, installed kinds, run log,
# qxstatus). The folder is removed afterwards unless --keep (it then holds the
# screenshots of what the demo showed). --bin takes the programs of a build
# folder's bin/ instead of setting up and building (for the tests).
# Exit status: 0 only when every maintenance completed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

headless=0 keep=${QXD_DEMO_KEEP:-0} prebuilt=""
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --keep) keep=1 ;;
    --bin)
      [ $# -ge 2 ] || { echo "demo: --bin needs a folder" >&2; exit 2; }
      prebuilt=$(cd "$2" && pwd); shift ;;
    --help)
      sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    *)
      echo "usage: $0 [--headless] [--keep] [--bin FOLDER]" >&2
      exit 2 ;;
  esac
  shift
done
export QXD_DEMO_KEEP=$keep QXD_DEMO_BIN=${prebuilt:-${QXD_DEMO_BIN:-$root/build/demo/bin}}

if [ "${QXD_DEMO_INNER:-}" != 1 ]; then
  if [ -z "$prebuilt" ]; then
    bash scripts/setup.sh
    echo "== building (build/demo)"
    cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C build/demo qxd qxs_standin qx_main_standin uw_main_standin qxu_standin qxaddin_standin \
      zeph_online_standin migration_standin unlha32 qxd_unlha32_installer qxd_clips qxsample qxstatus qxreg \
      qxd-screen-grab
  fi
  if [ "$headless" = 0 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    QXD_DEMO_INNER=1 QXD_DEMO_MODE=shown exec bash "$0"
  fi
  echo "== no usable display: the demo runs under a private Xvfb"
  QXD_DEMO_INNER=1 QXD_DEMO_MODE=driven exec bash scripts/with-xvfb.sh bash "$0"
fi

bin=$QXD_DEMO_BIN
work=$(mktemp -d "${TMPDIR:-/tmp}/qxd-demo.XXXXXX")
narrator=""
running() {  # processes whose executable lies in the demo folder (for the clean-up at the end)
  local p e
  for p in /proc/[0-9]*; do
    e=$(readlink "$p/exe" 2>/dev/null) || continue
    case "$e" in "$work"/*) echo "${p#/proc/}" ;; esac
  done
}
finish() {
  set +e
  [ -n "$narrator" ] && kill "$narrator" 2>/dev/null && wait "$narrator" 2>/dev/null
  for pid in $(running); do kill "$pid" 2>/dev/null || true; done
  if [ "$QXD_DEMO_KEEP" = 1 ]; then
    echo "demo: the files are kept in $work"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
shots=$work/screenshots
mkdir -p "$shots" "$work/desktop" "$work/programs"
export QXD_USER_HIVE=$work/user-hive.db QXD_MACHINE_HIVE=$work/machine-hive.db
export QXD_COMMON_APPDATA_DIR=$work/appdata QXD_DESKTOP_DIR=$work/desktop QXD_PROGRAMS_DIR=$work/programs
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$work/runtime"
for p in QXS QXMAIN QXU QXADDIN UNLHA32; do export "${p}_LOG=$work/start-${p,,}.log"; done
export QXMAIN_STAY_MS=0
app=$work/suite/sys
settings='Software\VB and VBA Program Settings\QX'

echo "== sample installation and CDs in $work"
"$bin/qxsample" install "$work/suite" --edition 0 --customer 123 --level 22 --year 2008 --bin "$bin" \
  --bin-file qxd --bin-file qxd-program.so --bin-file QXS.EXE --bin-file Qx.exe --bin-file qxAddin.exe --bin-file unlha32.so \
  --bin-file Wait.avi --bin-file Filecopy.avi
# CD 1: every kind (the system update is the updater stand-in); CD 2: a later differential update.
"$bin/qxsample" cd "$work/cd1" --secrets "$app" --customer 123 --level 23 --year 2009 \
  --system-program "$bin/qxu.exe" --unlha "$bin"
"$bin/qxsample" cd "$work/cd2" --secrets "$app" --customer 123 --kinds differential --diff 0501
# The programs on a CD are started from it, as from a CD mounted with its execute bits.
chmod 0755 "$work"/cd1/qx/update/*.exe
# The administrator allows scheduled maintenance on this machine.
"$bin/qxreg" --machine add 'SOFTWARE\norvale\QX\INI' 'ﾒﾝﾃﾅﾝｽ実行' 1 >/dev/null
"$bin/qxreg" --machine add 'SOFTWARE\norvale\QX\INI' 'ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ' 0 >/dev/null

logs=$work/appdata/Norvale/メンテナンス/QX/QXD
ours() {  # whether the process runs a program of the demo folder
  case "$(readlink "/proc/$1/exe" 2>/dev/null)" in "$work"/*) return 0 ;; *) return 1 ;; esac
}
instance_held() {  # a qxd of the installation holds its instance lock (read from /proc/locks, never taken)
  local st
  st=$(stat -c '%Hd %Ld %i' "$app/qxd.instance" 2>/dev/null) || return 1
  set -- $st
  grep -q " $(printf '%02x:%02x' "$1" "$2"):$3 " /proc/locks
}
lock_free() { "$bin/qxstatus" --lines 0 "$app" 2>/dev/null | grep -qx 'maintenance lock: free'; }
# A maintenance has ended when no qxd holds the instance lock and the lock
# "Maintenance" is free, both for two seconds on end. While one qxd hands over
# to the next the lock stays taken, so a hand-over never reads as the end. A
# run that never takes the instance lock counts as ended after ten seconds.
wait_ended() {  # [SECONDS]: how long to wait at most (default five minutes)
  local i quiet=0 started=0
  for i in $(seq 1 $((${1:-300} * 5))); do
    if instance_held; then
      started=1 quiet=0
    elif [ "$started" = 1 ] || [ "$i" -gt 50 ]; then
      if lock_free; then quiet=$((quiet + 1)); else quiet=0; fi
      [ "$quiet" -ge 10 ] && return 0
    fi
    sleep 0.2
  done
  echo "demo: the maintenance did not end in time" >&2
  return 1
}
# The visible window of a program of the demo whose whole title matches the
# pattern (an extended regular expression: parentheses written \( \)).
find_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null); do
    ours "$(xdotool getwindowpid "$w" 2>/dev/null)" && { echo "$w"; return 0; }
  done
  return 1
}
wait_window() {
  local i w
  for i in $(seq 1 600); do
    w=$(find_window "$1") && { sleep 0.5; echo "$w"; return 0; }
    sleep 0.2
  done
  echo "demo: the window \"$1\" did not appear" >&2
  return 1
}
# Prints each new line of the run log and of the detail-settings program's
# record while the runs go on (in the background, until the end).
narrate() {
  set +e
  local log=0 applied=0 n
  while :; do
    n=$(cat "$logs"/QXD[0-9].log 2>/dev/null | wc -l)
    if [ "$n" -gt "$log" ]; then
      cat "$logs"/QXD[0-9].log | tail -n +$((log + 1)) | head -n $((n - log)) | iconv -f CP932 -t UTF-8 -c |
        tr -d '\r' | sed 's/^/   | /'
      log=$n
    fi
    n=0
    [ -f "$app/qxs_applied.log" ] && n=$(wc -l <"$app/qxs_applied.log")
    if [ "$n" -gt "$applied" ]; then
      tail -n +$((applied + 1)) "$app/qxs_applied.log" | head -n $((n - applied)) |
        sed 's/^/   | the detail-settings program applied kind, folder: /'
      applied=$n
    fi
    sleep 0.5
  done
}
shot() { "$bin/qxd-screen-grab" "$shots/$1.png" || echo "   (no screenshot $1)"; }
press() { xdotool windowfocus --sync "$1"; sleep 0.2; xdotool key "$2"; }
result() { "$bin/qxreg" query "$settings\\mainte" mainte.schedule 2>/dev/null || true; }
outcome() {
  echo "   result code (mainte.schedule): $(result)"
  echo "   kinds applied by the detail-settings program (kind digit, folder):"
  sed 's/^/     /' "$app/qxs_applied.log" 2>/dev/null || echo "     none"
  [ -s "$work/start-qxu.log" ] && echo "   system updater started with: $(cat "$work/start-qxu.log")"
  [ -s "$work/start-qxmain.log" ] && echo "   main program started with: $(tr '\n' ' ' <"$work/start-qxmain.log")"
  return 0
}
completed() {  # the run wrote code 0 and left the lock free
  case "$(result)" in 0\;*) ;; *) return 1 ;; esac
  "$bin/qxstatus" "$app" 2>/dev/null | grep -qx 'maintenance lock: free'
}

status=0
narrate &
narrator=$!
if [ "${QXD_DEMO_MODE}" = shown ]; then
  echo
  echo "== qxd is starting on your display. In the start form press OK and choose the folder"
  echo "   $work/cd1"
  echo "   then tick the kinds, go through their detail settings, and confirm."
  echo "   (the demo follows the run until the tool ends; an hour at most)"
  "$app/qxd" &
  wait_ended 3600 || true
  outcome
  completed || status=1
else
  echo "== 1. as the scheduler starts it: qxd -5 $work/cd1"
  # Nobody is at a scheduled run's detail settings: the stand-in closes its window as OK would.
  # Nobody answers a scheduled run: its completion is written to the run log and ends the run.
  QXS_AUTOCLOSE_MS=1500 "$app/qxd" -5 "$work/cd1" &
  wait_ended || status=1
  outcome
  completed || { echo "   the scheduled maintenance did not complete"; status=1; }

  echo
  echo "== 2. as a user runs it: qxd, OK, the folder $work/cd2, OK, the detail settings"
  "$bin/qxreg" delete-value "$settings\\mainte" mainte.schedule >/dev/null 2>&1 || true
  : >"$app/qxs_applied.log"
  : >"$work/start-qxmain.log"
  : >"$work/start-qxu.log"
  # The folder browser is answered with the CD's folder; every box is recorded.
  printf 'folder %s\n' "$work/cd2" >"$work/dialogs.txt"
  export QXD_DIALOG_SCRIPT=$work/dialogs.txt QXD_DIALOG_LOG=$work/dialogs.log
  "$app/qxd" &
  if w=$(wait_window 'ﾒﾝﾃﾅﾝｽ'); then
    echo "   the start form: OK (the folder browser gets $work/cd2)"
    shot 2-start-form
    xdotool mousemove --window "$w" 472 20 click 1   # OK
  else status=1; fi
  if w=$(wait_window 'ﾒﾝﾃﾅﾝｽ\(処理の選択\)'); then
    echo "   the selection form: OK on the ticked kinds"
    shot 3-selection
    xdotool mousemove --window "$w" 404 20 click 1   # OK on the ticked kinds
  else status=1; fi
  # Each detail-settings window gets OK until the completion dialog comes.
  detail=0
  for i in $(seq 1 600); do
    if w=$(find_window 'メンテナンスの完了'); then
      sleep 0.5
      echo "   the completion dialog: Enter (end and start the main program)"
      shot 5-completion
      press "$w" Return   # the default button: end and start the main program
      break
    fi
    if w=$(find_window 'ﾒﾝﾃﾅﾝｽ\(詳細設定\)'); then
      sleep 0.5
      detail=$((detail + 1))
      echo "   detail settings window $detail: OK"
      shot "4-detail-settings-$detail"
      press "$w" Return
      sleep 1
    fi
    sleep 0.2
  done
  wait_ended || status=1
  outcome
  echo "   boxes and browsers answered:"
  sed 's/^/     /' "$work/dialogs.log" 2>/dev/null || true
  completed || { echo "   the maintenance did not complete"; status=1; }
fi

echo
echo "== qxstatus $app"
"$bin/qxstatus" --lines 0 "$app" | sed 's/^/   /' || true
echo
if [ "$status" = 0 ]; then
  echo "demo: the maintenance completed"
else
  echo "demo: the maintenance did not complete"
fi
[ "$QXD_DEMO_KEEP" = 1 ] && echo "demo: screenshots in $shots"
exit "$status"
