#!/usr/bin/env bash
# Builds Zentrel for Windows with mingw-w64 against Qt 6 for Windows (see
# scripts/windows-deps.sh) into build-windows/ (or $ZENTREL_WINDOWS_BUILD_DIR):
# zentrel.exe, zentrel-cli.exe and vorlane-sim.exe, and the targets named in
# $ZENTREL_WINDOWS_TARGETS. Release, warnings as errors unless
# ZENTREL_WERROR=OFF; further cmake options are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZENTREL_WINDOWS_BUILD_DIR:-build-windows}

scripts/setup-windows.sh
qt=$(scripts/windows-deps.sh)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" "$qt" \
  -DZENTREL_WERROR="${ZENTREL_WERROR:-ON}" "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are a list
cmake --build "$build_dir" -j "$(nproc)" --target zentrel zentrel-cli vorlane-sim \
  ${ZENTREL_WINDOWS_TARGETS:-}
