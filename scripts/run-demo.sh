#!/usr/bin/env bash
# Zentrel's main job on this machine (after scripts/build.sh): the API stand-in
# plays Twitter, Zentrel runs authorized against it, vorlane-sim replays the
# sample reports; every tweet received is printed. See tools/harness/demo.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 tools/harness/demo.py "$@"
