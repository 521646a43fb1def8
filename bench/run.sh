#!/usr/bin/env bash
# Builds and prints every benchmark: the C++ ones (Google Benchmark, median of
# repetitions) and the Python comparison scripts beside them.
#
# bench/run.sh --distance [options]  instead measures at a simulated distance
# (bench/distance_latency.py; as root; --help lists its options).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--distance" ]; then
  shift
  scripts/setup.sh iproute2 python3-requests
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build build --target zentrel vorlane-sim zentrel-cli
  exec /usr/bin/python3 bench/distance_latency.py "$@"
fi
scripts/setup.sh
scripts/build.sh >/dev/null
for exe in build/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
         --benchmark_min_time=0.2 2>/dev/null | grep -E '_median|^Benchmark' || true
done
for script in bench/*_bench.py; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  /usr/bin/python3 "$script"
done
