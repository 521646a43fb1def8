#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: installs what is missing,
# checks the format of the C++ sources, builds with warnings as errors,
# installs the reference Bluesky server into the cache, and runs every test;
# then the Win32 pieces under Wine, the same tests under the sanitizers and a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format.sh --check
scripts/build.sh -DZENTREL_WERROR=ON
scripts/setup-pds.sh >/dev/null
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
scripts/test-windows.sh
scripts/sanitize.sh
scripts/fuzz.sh 30
