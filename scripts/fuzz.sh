#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh <name> [seconds] [libFuzzer options...]
# e.g. scripts/fuzz.sh json 600. The corpus grows in fuzz-out/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: scripts/fuzz.sh <name> [seconds]}"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
bash scripts/install-deps.sh
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
  fi
done
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQOR_FUZZ=ON -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz --target "fuzz-$name"
mkdir -p "fuzz-out/$name"
# A target's dictionary and its LeakSanitizer suppressions (what it keeps for the whole run on purpose) sit
# beside its source; options given to this script come after and win.
options=()
if [ -f "tools/fuzz/$name.dict" ]; then
  options+=("-dict=tools/fuzz/$name.dict")
fi
if [ -f "tools/fuzz/$name.lsan" ]; then
  export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/$name.lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
exec build-fuzz/tools/fuzz/fuzz-"$name" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$@" "fuzz-out/$name"
