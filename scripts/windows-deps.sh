#!/usr/bin/env bash
# Finds, or makes, the libraries the Windows build of Zentrel links, built for
# mingw-w64, and prints the CMake arguments that name them. The one place that
# knows where Windows dependencies come from; today that is Qt 6 for Windows,
# looked for in this order:
#   1. $ZENTREL_QT_WINDOWS, an installed prefix;
#   2. the cache, ${XDG_CACHE_HOME:-~/.cache}/zentrel/qt6-mingw-6.4.2;
#   3. the archive qt6-mingw-6.4.2.tar.zst in the shared folder
#      ($ZENTREL_SHARED_DIR, by default ../shared/windows beside the
#      repository), its sha256 checked, unpacked into the cache;
#   4. built from Debian's qt6-base source into the cache by
#      scripts/build-qt-windows.sh, which takes about an hour on two cores.
# Nothing is downloaded but Debian's packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qt_version=6.4.2
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zentrel
cached_qt=$cache/qt6-mingw-$qt_version
shared=${ZENTREL_SHARED_DIR:-$root/../shared/windows}
archive=$shared/qt6-mingw-$qt_version.tar.zst

say() { echo "windows-deps: $*" >&2; }
is_qt_prefix() { [ -f "$1/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$1/bin/Qt6Core.dll" ]; }

unpack_archive() {
  say "checking $archive"
  local expected actual
  expected=$(cut -d' ' -f1 "$archive.sha256")
  actual=$(sha256sum "$archive" | cut -d' ' -f1)
  if [ "$expected" != "$actual" ]; then
    say "the sha256 of $archive is $actual, not $expected as $archive.sha256 says: not used"
    return 1
  fi
  mkdir -p "$cache"
  local scratch
  scratch=$(mktemp -d "$cache/unpack.XXXXXX")
  tar -I zstd -xf "$archive" -C "$scratch"
  # The archive holds one folder, the prefix; it takes the cache's name in one step.
  local unpacked
  unpacked=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -1)
  if ! is_qt_prefix "$unpacked"; then
    rm -rf "$scratch"
    say "$archive holds no Qt prefix"
    return 1
  fi
  rm -rf "$cached_qt"
  mv "$unpacked" "$cached_qt"
  rm -rf "$scratch"
  say "unpacked into $cached_qt"
}

find_qt() {
  if [ -n "${ZENTREL_QT_WINDOWS:-}" ]; then
    is_qt_prefix "$ZENTREL_QT_WINDOWS" || { say "ZENTREL_QT_WINDOWS=$ZENTREL_QT_WINDOWS is no Qt prefix"; exit 1; }
    echo "$ZENTREL_QT_WINDOWS"
    return
  fi
  if is_qt_prefix "$cached_qt"; then
    echo "$cached_qt"
    return
  fi
  if [ -f "$archive" ] && [ -f "$archive.sha256" ] && unpack_archive; then
    echo "$cached_qt"
    return
  fi
  say "no Qt $qt_version for Windows found: building it from Debian's source (about an hour)"
  PREFIX=$cached_qt "$root/scripts/build-qt-windows.sh" >&2
  is_qt_prefix "$cached_qt" || { say "the build left no Qt in $cached_qt"; exit 1; }
  echo "$cached_qt"
}

echo "-DZENTREL_QT_WINDOWS=$(find_qt)"
