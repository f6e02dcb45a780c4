#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# With --sanitize the suite runs built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(dirname "$0")"
bash "$here/install-deps.sh"
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  bash "$here/build.sh" --sanitize
else
  bash "$here/build.sh"
fi
cd "$here/../$dir"
ctest --output-on-failure -j "$(nproc)"
