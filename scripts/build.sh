#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $ZENTREL_BUILD_DIR).
# Warnings are errors here, as in CI; ZENTREL_WERROR=OFF in the environment
# relaxes that for local experiments. $ZENTREL_BUILD_TARGETS, when set, names
# the targets to build instead of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZENTREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  -DZENTREL_WERROR="${ZENTREL_WERROR:-ON}" "$@" >/dev/null
targets=()
for target in ${ZENTREL_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
