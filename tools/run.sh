#!/usr/bin/env bash
# Builds the release preset and starts the game; arguments go to the game (--headless, --host dev ...).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/toyhunt "$@"
