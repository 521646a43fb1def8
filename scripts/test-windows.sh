#!/usr/bin/env bash
# Zentrel for Windows, built here with mingw-w64 and run under Wine on a
# virtual X display, in two parts:
#   1. the plain Win32 pieces of the link to Vorlane and their GoogleTest
#      suites, without Qt (build-win32/, or $ZENTREL_WIN32_BUILD_DIR);
#   2. the whole program against Qt for Windows (build-windows/, or
#      $ZENTREL_WINDOWS_BUILD_DIR): zentrel.exe, zentrel-cli.exe and
#      vorlane-sim.exe, packed into the zip and the installer, then the tests
#      of tests/windows run on them.
# Both share one Wine prefix (build-windows/wineprefix, or $ZENTREL_WINEPREFIX).
# Installs what is missing; prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
win32_dir=${ZENTREL_WIN32_BUILD_DIR:-build-win32}
windows_dir=${ZENTREL_WINDOWS_BUILD_DIR:-build-windows}
started=$SECONDS

scripts/setup-windows.sh

echo "test-windows: building the plain Win32 pieces into $win32_dir"
cmake -S . -B "$win32_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DZENTREL_QT=OFF \
  -DZENTREL_WERROR="${ZENTREL_WERROR:-ON}" >/dev/null
cmake --build "$win32_dir" -j "$(nproc)"
built_win32=$SECONDS

echo "test-windows: building zentrel.exe and its packages into $windows_dir"
ZENTREL_WINDOWS_BUILD_DIR=$windows_dir ZENTREL_WINDOWS_TARGETS=windowprobe scripts/build-windows.sh
scripts/package-windows.sh --from "$windows_dir" >/dev/null
built_windows=$SECONDS

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export ZENTREL_WINE64="$wine64" ZENTREL_WINESERVER="$wineserver"
export ZENTREL_WIN32_BUILD_DIR="$win32_dir" ZENTREL_WINDOWS_BUILD_DIR="$windows_dir"
export WINEPREFIX=${ZENTREL_WINEPREFIX:-$PWD/$windows_dir/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# One X display for the whole run, so that the prefix's desktop, made when
# the prefix is, is the one the tests' windows live on.
status=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  scripts/wine-prefix.sh
  status=0
  echo "test-windows: the Win32 pieces under Wine"
  ctest --test-dir "$ZENTREL_WIN32_BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 ||
    status=$?
  echo "test-windows: zentrel.exe under Wine"
  ctest --test-dir "$ZENTREL_WINDOWS_BUILD_DIR" --output-on-failure --timeout 600 || status=$?
  # Otherwise the server of the prefix lingers for a few seconds after the last program.
  "$ZENTREL_WINESERVER" -k 2>/dev/null
  exit $status
' || status=$?

finished=$SECONDS
echo "test-windows: $((finished - started)) s in all: building the Win32 pieces" \
  "$((built_win32 - started)) s, zentrel.exe and its packages $((built_windows - built_win32)) s," \
  "the tests under Wine $((finished - built_windows)) s"
exit $status
