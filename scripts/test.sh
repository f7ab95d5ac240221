#!/usr/bin/env bash
# Sets up the machine, builds everything twice (plain and with the sanitizers)
# and runs every test, the real-window tests under a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
  bash scripts/with-xvfb.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== plain build"
run_suite build/plain
echo "== every header compiles on its own"
bash scripts/check_headers.sh build/plain
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite build/sanitize -DQXD_SANITIZE=ON
echo "== fuzzing (brief)"
bash scripts/fuzz.sh 10
