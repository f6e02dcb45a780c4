#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running QORVEN needs.
# Idempotent: when everything is already present it prints nothing and changes nothing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # engine: big integers, arbitrary-precision floats, regular expressions, Unicode
  libgmp-dev libmpfr-dev libpcre2-dev libicu-dev
  # desktop: immediate-mode GUI with GLFW and OpenGL 3 backends
  libimgui-dev libglfw3-dev libgl-dev
  # desktop: SVG rasterising with text through a private font configuration
  librsvg2-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  # embedded fonts and the icon decoder
  fonts-dejavu-core fonts-dejavu-extra libpng-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb x11-utils xauth
  # end-to-end window tests: real X key and mouse events
  xdotool
  # strict XML parse of every figure document in tests, the figures driver and fuzz targets
  libxml2-dev
  # libFuzzer's FuzzedDataProvider.h, so that the test build compiles and runs every fuzz target
  libclang-rt-14-dev
  # oracles for differential tests
  python3 python3-sympy python3-mpmath
  # CPython's own math test data (math_testcases.txt)
  libpython3.11-testsuite
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root (missing: ${missing[*]})" >&2; exit 1; }
  SUDO=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
