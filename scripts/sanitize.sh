#!/usr/bin/env bash
# The whole test suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc, into build-asan/ or $ZENTREL_ASAN_BUILD_DIR).
# Any report fails the run: every sanitizer aborts the test on its first
# finding, and LeakSanitizer fails a test process that leaks at exit.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ZENTREL_ASAN_BUILD_DIR:-build-asan}
ZENTREL_BUILD_DIR=$build_dir scripts/build.sh -DZENTREL_SANITIZE=ON -DZENTREL_BUILD_BENCH=OFF

export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
