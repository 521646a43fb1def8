#!/usr/bin/env bash
# The Win32 pieces of the link to Vorlane, built with mingw-w64 and tested
# under Wine: installs what is missing, builds into build-win32/ (or
# $ZENTREL_WIN32_BUILD_DIR) and runs the tests on a virtual X display, in a
# Wine prefix of their own inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZENTREL_WIN32_BUILD_DIR:-build-win32}

packages=(g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-windows: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DZENTREL_QT=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export ZENTREL_WINE64="$wine64" ZENTREL_WINESERVER="$wineserver" ZENTREL_WIN32_BUILD_DIR="$build_dir"
export WINEPREFIX="$PWD/$build_dir/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# One X display for the whole run, so that the prefix's desktop, made when
# the prefix is, is the one the tests' windows live on.
xvfb-run -a bash -c '
  set -u
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "test-windows: creating the Wine prefix $WINEPREFIX"
    "$ZENTREL_WINE64" wineboot --init >/dev/null 2>&1
    "$ZENTREL_WINESERVER" -w
  fi
  status=0
  ctest --test-dir "$ZENTREL_WIN32_BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
  # Otherwise the server of the prefix lingers for a few seconds after the last program.
  "$ZENTREL_WINESERVER" -k 2>/dev/null
  exit $status
'
