#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX for the Windows tests and screenshots when
# it is missing, and gives it the fonts a Japanese Windows machine has: "Yu
# Gothic UI", "Meiryo UI" and "Meiryo" stand for Debian's Noto Sans CJK JP
# (fonts-noto-cjk), which Wine finds through fontconfig. Needs $DISPLAY.
set -euo pipefail
: "${WINEPREFIX:?the Wine prefix to make}"
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

marker=$WINEPREFIX/zentrel-fonts
[ -f "$marker" ] && exit 0
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-prefix: creating $WINEPREFIX"
  "$wine64" wineboot --init >/dev/null 2>&1
fi
fonts=$(mktemp --suffix=.reg)
trap 'rm -f "$fonts"' EXIT
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for family in "Yu Gothic UI" "Yu Gothic" "Meiryo UI" "Meiryo" "MS UI Gothic" "MS Gothic"; do
    printf '"%s"="Noto Sans CJK JP"\r\n' "$family"
  done
} >"$fonts"
"$wine64" regedit /S "$(WINEDEBUG=-all "$wine64" winepath -w "$fonts")" >/dev/null 2>&1
"$wineserver" -w
: >"$marker"
