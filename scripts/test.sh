#!/usr/bin/env bash
# Sets up the machine, builds everything twice (plain and with the sanitizers)
# and runs every test, the real-window tests under a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQXD_WERROR=ON "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
  bash scripts/with-xvfb.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== plain build"
run_suite build/plain
echo "== every header compiles on its own"
bash scripts/check_headers.sh build/plain
echo "== systemd units"
bash scripts/check_units.sh build/plain
echo "== Debian package"
# The package holds the installation layout with its modes (a few seconds).
rm -f build/plain/qxd_*.deb build/plain/qxd-dbgsym_*.ddeb
(cd build/plain && cpack -G DEB >/dev/null)
contents=$(dpkg-deb --contents build/plain/qxd_*.deb)
for entry in "x root/root .* ./usr/bin/qxreg$" "x root/root .* ./usr/bin/qxdb$" "x root/root .* ./usr/bin/qxstatus$" \
             "^-rw-r--r-- .* ./usr/lib/systemd/user/qxd-maintenance@.service$" \
             "^-rw-r--r-- .* ./usr/lib/systemd/user/qxd-maintenance@.timer$" \
             "^-rw-r--r-- .* ./usr/lib/systemd/user/qxd-download.service$" \
             "^-rw-r--r-- .* ./usr/lib/systemd/user/qxd-download.timer$" \
             "^drwxrws--T root/root .* ./usr/lib/tallyra/$" "^drwxrws--T root/root .* ./usr/lib/tallyra/sys/$" \
             "x root/root .* ./usr/lib/tallyra/sys/qxd$" \
             "x root/root .* ./usr/lib/tallyra/sys/qxd-download$" \
             "^-rw-r--r-- .* ./usr/lib/tallyra/sys/qxd-program.so$" \
             "^-rw-r--r-- .* ./usr/lib/tallyra/sys/unlha32.so$" "^-rw-r--r-- .* ./usr/lib/tallyra/sys/Wait.avi$" \
             "^-rw-r--r-- .* ./usr/lib/tallyra/sys/Filecopy.avi$"; do
  grep -q -- "$entry" <<<"$contents" || { echo "package: no entry like '$entry'"; echo "$contents"; exit 1; }
done
bash scripts/check_package.sh build/plain

echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite build/sanitize -DQXD_SANITIZE=ON
echo "== fuzzing (brief)"
bash scripts/fuzz.sh 10
