#!/usr/bin/env bash
# Configures and builds QORVEN into build/ (or build-sanitize/ with --sanitize).
# Usage: scripts/build.sh [--sanitize] [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  flags+=(-DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=OFF)
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" "$@"
