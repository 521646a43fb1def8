#!/usr/bin/env bash
# Zentrel's main job on a fresh Debian 12 machine: installs what is missing,
# builds, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec scripts/run-demo.sh "$@"
