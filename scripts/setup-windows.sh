#!/usr/bin/env bash
# Installs the Debian packages the Windows build, its packages and its tests
# under Wine need, when missing: the mingw-w64 compiler, Qt's host tools,
# NSIS and zip for the packages, Wine and Xvfb for the tests, GoogleTest's
# sources for the tests of the plain Win32 pieces, and a Japanese font the
# Wine prefix is given (see scripts/wine-prefix.sh).
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev-tools librsvg2-bin zstd python3
  nsis zip
  wine64 xvfb xauth googletest python3-oauthlib openssl fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-windows: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
