#!/usr/bin/env bash
# Builds and prints every benchmark: the C++ ones (Google Benchmark, median of
# repetitions) and the Python comparison scripts beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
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
