#!/usr/bin/env bash
# Builds zentrel.exe and the Linux zentrel and prints their figures side by
# side (bench/windows_bench.py): start, latency, idle wake-ups, memory. Takes
# about a quarter of an hour. Options are passed on (--windows-only,
# --memory-records N).
set -euo pipefail
cd "$(dirname "$0")/.."
windows_dir=${ZENTREL_WINDOWS_BUILD_DIR:-build-windows}

ZENTREL_WINDOWS_BUILD_DIR=$windows_dir ZENTREL_WINDOWS_TARGETS=windowprobe \
  scripts/build-windows.sh >/dev/null
scripts/package-windows.sh --from "$windows_dir" >/dev/null
case " $* " in
  *" --windows-only "*) ;;
  *) ZENTREL_BUILD_TARGETS="zentrel vorlane-sim zentrel-cli" scripts/build.sh >/dev/null ;;
esac

export ZENTREL_WINE64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export ZENTREL_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${ZENTREL_WINEPREFIX:-$PWD/$windows_dir/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ZENTREL_WINDOWS_STAGE=$PWD/$windows_dir/stage ZENTREL_WINDOWS_BIN=$PWD/$windows_dir/bin
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  scripts/wine-prefix.sh
  status=0
  /usr/bin/python3 bench/windows_bench.py "$@" || status=$?
  "$ZENTREL_WINESERVER" -k 2>/dev/null
  exit $status
' windows_bench "$@"
