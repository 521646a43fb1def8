#!/usr/bin/env bash
# Builds the Debian package zentrel_<version>-<release>_<arch>.deb with CPack
# and checks it with lintian (any error fails). Prints the package's path last.
#
#   scripts/package.sh [cmake options]
#       a Release build without tests in build-package/ (or $ZENTREL_BUILD_DIR),
#       the package in build-package/package/; cmake options such as
#       -DZENTREL_CONSUMER_KEY=... go to the configuration
#   scripts/package.sh --from BUILD_DIR [--output DIR]
#       packages an existing build as it is, without building (the tests)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ZENTREL_BUILD_DIR:-build-package}
output=
from=
while [ $# -gt 0 ]; do
  case $1 in
    --from) from=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    *) break ;;
  esac
done

if [ -n "$from" ]; then
  build_dir=$from
else
  scripts/setup.sh
  ZENTREL_BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release \
    -DZENTREL_BUILD_TESTS=OFF -DZENTREL_BUILD_BENCH=OFF "$@"
fi
build_dir=$(cd "$build_dir" && pwd)
output=${output:-$build_dir/package}
mkdir -p "$output"

# CPack runs dpkg-shlibdeps on the programs and strips them.
(cd "$build_dir" && cpack -G DEB -B "$output" >"$output/cpack.log" 2>&1) || {
  cat "$output/cpack.log" >&2
  exit 1
}
deb=$(ls -t "$output"/zentrel_*.deb | head -n 1)

# Errors fail here; warnings are shown.
lintian --fail-on error "$deb" >&2
echo "$deb"
