#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (into build-fuzz/, or
# $ZENTREL_FUZZ_BUILD_DIR) and runs each for the given seconds (default 30),
# starting from its seed corpus in fuzz/corpus/<name>/. New inputs and
# reproducers go to <build dir>/scratch/<name>/, never into the committed corpus.
# Prints executions, coverage and findings per target; fails on any finding.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
build_dir=${ZENTREL_FUZZ_BUILD_DIR:-build-fuzz}
scratch=$build_dir/scratch

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
  done
fi

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTREL_FUZZ=ON -DZENTREL_BUILD_TESTS=OFF -DZENTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target zentrel_fuzzers

# The shared list's reader is given whole 32768-byte mappings.
extra_args() {
  case $1 in
    sharedlist) echo "-max_len=32768" ;;
  esac
}

# "#123456 DONE cov: 538 ft: 1219 ..." -> the named field of libFuzzer's last status line.
status_field() {
  local value
  value=$(grep -E '^#[0-9]+' "$1" | tail -n 1 | sed -nE "s/.*[[:space:]]$2: ([0-9]+).*/\1/p")
  echo "${value:--}"
}

failed=0
summary=()
for name in "${targets[@]}"; do
  work=$scratch/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
  log=$work/fuzz.log
  echo "fuzz: $name for ${seconds}s"
  # TMPDIR: the scratch AppDir of a run that ends on a finding stays in $work.
  # shellcheck disable=SC2046
  TMPDIR=$work/tmp "$build_dir/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" $(extra_args "$name") \
    "$work/corpus" "fuzz/corpus/$name" >"$log" 2>&1 &
  pid=$!
  rc=0
  wait "$pid" || rc=$?
  # A run that ends on a finding leaves its shared-memory object behind.
  rm -f "/dev/shm/zentrel-fuzz-$pid"

  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log")
  findings=$(find "$work/findings" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$findings" -eq 0 ]; then
    findings=1 # ended abnormally without a reproducer
  fi
  line=$(printf '%-12s %12s execs  cov %5s  ft %6s  findings %s' "$name" "${execs:-?}" \
    "$(status_field "$log" cov)" "$(status_field "$log" ft)" "$findings")
  summary+=("$line")
  if [ "$findings" -ne 0 ]; then
    failed=1
    grep -E 'ERROR:|property broken|SUMMARY:|Test unit written' "$log" | head -n 5 | sed 's/^/    /' || true
    echo "    full log: $log"
  fi
done

echo
echo "fuzz summary (${seconds}s per target)"
printf '  %s\n' "${summary[@]}"
exit "$failed"
