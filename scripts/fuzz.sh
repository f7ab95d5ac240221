#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz and runs each of them for a
# bounded time on a fresh corpus. Fails when a target finds a crash; the input
# that made it is kept in build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS]   (each fuzz target runs SECONDS, default 60)"
}
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
esac
if [ $# -gt 1 ] || ! [[ "${1:-60}" =~ ^[0-9]+$ ]]; then
  usage >&2
  exit 2
fi
seconds=${1:-60}

dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQXD_FUZZ=ON >/dev/null
mapfile -t targets < <(grep -v '^$' "$dir/fuzz_targets.txt")
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
ninja -C "$dir" "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t" seeds="$dir/seeds/$t"
  rm -rf "$corpus" "$seeds"
  mkdir -p "$corpus" "$seeds" "$dir/artifacts"
  echo "== $t: ${seconds} s"
  if QXD_FUZZ_SEEDS="$seeds" "$dir/bin/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" "$corpus" "$seeds" >"$dir/$t.log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$dir/$t.log" || true
  else
    echo "!! $t found a crash (log: $dir/$t.log)"
    tail -n 40 "$dir/$t.log"
    status=1
  fi
done
exit $status
