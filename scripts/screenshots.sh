#!/usr/bin/env bash
# Renders the pages of the options window and the output-example window to
# PNG files in docs/screenshots/ (or the folder given). Uses Qt's offscreen
# platform; ZENTREL_SCREENSHOTS_XVFB=1 renders under Xvfb instead.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
build_dir=${ZENTREL_BUILD_DIR:-build}

cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" -j 2 --target options_screenshots
tool="$build_dir/tests/tools/options_screenshots"

if [ "${ZENTREL_SCREENSHOTS_XVFB:-0}" = 1 ]; then
  QT_QPA_PLATFORM=xcb xvfb-run -a "$tool" "$out"
else
  QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
