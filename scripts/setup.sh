#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo and the Debian
# package need, when missing (librsvg2-bin draws the icons; dpkg-dev, file,
# lintian and desktop-file-utils make and check the package). Packages named
# as arguments are installed as well.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libssl-dev openssl ca-certificates
  python3 python3-oauthlib
  xvfb xauth fonts-noto-cjk
  clang libclang-rt-14-dev clang-format
  librsvg2-bin dpkg-dev file lintian desktop-file-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
