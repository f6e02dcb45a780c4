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
exec build-fuzz/tools/fuzz/fuzz-"$name" -max_total_time="$seconds" -print_final_stats=1 "$@" "fuzz-out/$name"
