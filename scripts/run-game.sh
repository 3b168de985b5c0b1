#!/usr/bin/env bash
# Starts the game from a build folder. Later: also starts the local ranking server.
set -euo pipefail
build=${1:-build}
exec "$build/shizuku"
