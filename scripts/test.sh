#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize] [ctest arguments...]
# With --sanitize the suite runs built with AddressSanitizer and UndefinedBehaviorSanitizer; every
# other argument goes to ctest (e.g. -R PyStr, --output-junit report.xml).
set -euo pipefail
here="$(dirname "$0")"
bash "$here/install-deps.sh"
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  bash "$here/build.sh" --sanitize
else
  bash "$here/build.sh"
fi
cd "$here/../$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
