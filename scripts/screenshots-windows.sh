#!/usr/bin/env bash
# zentrel.exe's windows as they look under Wine, into docs/screenshots/windows/
# (or the folder given): every page of the options window and the output
# example (drawn by the Windows build of the screenshot renderer, as
# scripts/screenshots.sh does on Linux), and the tray icon's menu on a Wine
# desktop with its task bar, taken from the running zentrel.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots/windows}")
build_dir=${ZENTREL_WINDOWS_BUILD_DIR:-build-windows}

scripts/setup-windows.sh
# xdotool opens the tray menu, ImageMagick's import takes the picture.
for p in xdotool imagemagick; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p"
  fi
done
ZENTREL_WINDOWS_BUILD_DIR=$build_dir ZENTREL_WINDOWS_TARGETS=options_screenshots \
  scripts/build-windows.sh
scripts/package-windows.sh --from "$build_dir" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build_dir/stage" "$work/Zentrel"
cp "$build_dir/bin/options_screenshots.exe" "$work/Zentrel/"
mkdir -p "$out"

export ZENTREL_WINE64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export ZENTREL_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${ZENTREL_WINEPREFIX:-$PWD/$build_dir/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SHOTS_DIR=$out SHOTS_APP=$work/Zentrel
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -eu
  scripts/wine-prefix.sh
  "$ZENTREL_WINE64" "$SHOTS_APP/options_screenshots.exe" "$("$ZENTREL_WINE64" winepath -w "$SHOTS_DIR")"

  # A desktop of 800 x 600 with a task bar; the tray icon sits at its right
  # end. Programs on that desktop see only its windows, so vorlane-sim runs
  # there too.
  on_desktop() { "$ZENTREL_WINE64" explorer /desktop=Zentrel,800x600 "$@"; }
  on_desktop "$SHOTS_APP/zentrel.exe" &
  on_desktop "$SHOTS_APP/vorlane-sim.exe" find 60000 >/dev/null
  sleep 15 # the splash goes and the balloon fades
  desktop=$(xdotool search --name "Zentrel - Wine desktop" | head -1)
  xdotool mousemove --window "$desktop" 789 590 click 3
  sleep 1
  xdotool mousemove --window "$desktop" 760 545 # onto the first item: no tooltip
  sleep 1
  import -window "$desktop" -crop 360x200+440+400 +repage "$SHOTS_DIR/11-tray-menu.png"
  echo "wrote $SHOTS_DIR/11-tray-menu.png"
  xdotool key Escape
  on_desktop "$SHOTS_APP/vorlane-sim.exe" close >/dev/null
  "$ZENTREL_WINESERVER" -w
'
