#!/usr/bin/env bash
# Zentrel's main job on a fresh Debian 12 machine: installs what is missing,
# builds what the demo runs (the program, vorlane-sim and zentrel-cli; not the
# tests, not the Windows build), and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ZENTREL_BUILD_TARGETS="zentrel vorlane-sim zentrel-cli" scripts/build.sh
exec scripts/run-demo.sh "$@"
