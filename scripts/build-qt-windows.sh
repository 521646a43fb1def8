#!/usr/bin/env bash
# Builds Qt 6 for Windows (qtbase 6.4.2: Core, Gui, Widgets, Network, Test;
# platform plugin "windows"; TLS through Schannel, no OpenSSL) with mingw-w64
# from Debian's own qt6-base source, the version of the host tools in
# qt6-base-dev-tools, which serve as QT_HOST_PATH. Shared DLLs. About an hour
# on two cores (some 1160 build steps, 65 CPU-minutes); 70 MB installed.
# scripts/windows-deps.sh runs it when it finds no Qt for Windows.
#
#   PREFIX=<folder>  where Qt is installed (default: the cache windows-deps.sh reads)
#   WORK=<folder>    the source and the build tree (default: a scratch folder, removed)
#   JOBS, NICE       build parallelism (all cores) and niceness (19)
#
# Needs apt (deb-src entries are added for bookworm when missing); runs apt
# through sudo unless it runs as root. Fixes 6.4.2 needs, all by configure
# flags (the source is not patched):
#   -DINPUT_opengl=no (+ opengl_dynamic, dynamicgl off): FEATURE_opengl=OFF alone
#     leaves dynamicgl on and the windows plugin fails to compile;
#   direct2d left on: 6.4 builds the DirectWrite font engine only with it;
#   -DFEATURE_tabletevent=OFF: Debian's +dfsg tarball drops 3rdparty/wintab;
#   -DFEATURE_androiddeployqt=OFF: Debian's cross.patch turns it on when cross compiling.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
PREFIX=${PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zentrel/qt6-mingw-6.4.2}
JOBS=${JOBS:-$(nproc)}
NICE=${NICE:-19}
TRIPLE=x86_64-w64-mingw32
if [ -z "${WORK:-}" ]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentrel-qt-build.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
fi
BUILD=$WORK/build
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

log() { printf '\n=== %s: %s\n' "$(date +%H:%M:%S)" "$*"; }

install_dependencies() {
  log "apt: deb-src entries and the build dependencies"
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
  fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    cmake ninja-build perl dpkg-dev xz-utils zstd qt6-base-dev-tools qt6-base-dev
}

fetch_source() {
  log "apt-get source qt6-base"
  cd "$WORK"
  local host source
  host=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
  source=$(apt-cache showsrc qt6-base | sed -n 's/^Version: //p' | sort -V | tail -1)
  echo "host tools: qt6-base-dev-tools $host; source: qt6-base $source"
  if [ "${host%%+*}" != "${source%%+*}" ]; then
    echo "build-qt-windows: the host tools ($host) and the source ($source) differ" >&2
    exit 1
  fi
  apt-get source -q "qt6-base=$source" >/dev/null
}

configure() {
  log "configure"
  local source
  source=$(ls -d "$WORK"/qt6-base-*/ | head -1)
  nice -n "$NICE" cmake -S "$source" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_QPA_DEFAULT_PLATFORM=windows \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_pkg_config=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_ssl=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_doubleconversion=OFF >"$WORK/configure.log"
}

build_and_install() {
  log "build (ninja -j$JOBS at nice $NICE; log: $WORK/build.log)"
  if ! nice -n "$NICE" ninja -C "$BUILD" -j"$JOBS" >"$WORK/build.log" 2>&1; then
    grep -A3 FAILED "$WORK/build.log" | head -20 >&2
    echo "build-qt-windows: the build failed" >&2
    exit 1
  fi
  log "install into $PREFIX (stripped)"
  rm -rf "$PREFIX"
  cmake --install "$BUILD" --strip >/dev/null
  # The mingw runtime a program built with this compiler needs, beside Qt's
  # DLLs; Debian ships them with their symbols (libstdc++-6.dll: 23 MB, 2 MB stripped).
  local gcc_dir
  gcc_dir=$(ls -d /usr/lib/gcc/$TRIPLE/*-posix | sort -V | tail -1)
  cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" /usr/$TRIPLE/lib/libwinpthread-1.dll \
    "$PREFIX/bin/"
  $TRIPLE-strip --strip-unneeded "$PREFIX"/bin/lib{stdc++-6,gcc_s_seh-1,winpthread-1}.dll
  du -sh "$PREFIX"
}

install_dependencies
fetch_source
configure
build_and_install
