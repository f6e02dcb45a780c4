#!/usr/bin/env bash
# Configures and builds QORVEN into build/ (or build-sanitize/ with --sanitize).
# Usage: scripts/build.sh [--sanitize] [cmake --build arguments...]
# The configure step runs every time, so a changed option or a new source file is always taken up
# (it is quick when nothing changed). QOR_DEBUG_INFO=OFF in the environment builds without debug
# information (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  flags+=(-DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=OFF)
fi
if [ -n "${QOR_DEBUG_INFO:-}" ]; then
  flags+=(-DQOR_DEBUG_INFO="$QOR_DEBUG_INFO")
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" "$@"
