#!/usr/bin/env bash
# The packages a Windows user installs Zentrel from, both made here:
#   zentrel-<version>-windows-x64.zip   portable: a folder "Zentrel" to unpack
#                                       anywhere (it holds a file "portable", so
#                                       everything stays beside zentrel.exe)
#   zentrel-<version>-setup.exe         the NSIS installer (data/windows/zentrel.nsi)
# Prints their paths last.
#
#   scripts/package-windows.sh [cmake options]
#       builds first (scripts/build-windows.sh; options such as
#       -DZENTREL_CONSUMER_KEY=... go to its configuration), packages into
#       build-windows/packages/
#   scripts/package-windows.sh --from BUILD_DIR
#       packages an existing Windows build as it is (the tests)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ZENTREL_WINDOWS_BUILD_DIR:-build-windows}
from=
if [ "${1:-}" = --from ]; then
  from=$2
  shift 2
fi
if [ -n "$from" ]; then
  build_dir=$from
else
  ZENTREL_WINDOWS_BUILD_DIR=$build_dir scripts/build-windows.sh "$@"
fi
build_dir=$(cd "$build_dir" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
stage=$build_dir/stage
output=$build_dir/packages

# What the user gets, as "cmake --install" lays it out (cmake/WindowsDeploy.cmake).
rm -rf "$stage" "$output"
mkdir -p "$output"
cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null

# The portable zip: the same files in a folder of its own, marked portable.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$stage" "$scratch/Zentrel"
: >"$scratch/Zentrel/portable"
zip_file=$output/zentrel-$version-windows-x64.zip
(cd "$scratch" && zip -q -r -X "$zip_file" Zentrel)

# The installer; its uninstaller removes exactly the files installed, the
# folders deepest first, and nothing a user put there.
files=$scratch/files.nsh
(
  cd "$stage"
  find . -type f | sort | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|RMDir "$INSTDIR\\&"|'
) >"$files"
setup_file=$output/zentrel-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" \
  -DICON="$build_dir/icons/zentrel.ico" -DOUTFILE="$setup_file" data/windows/zentrel.nsi >&2

echo "$zip_file"
echo "$setup_file"
