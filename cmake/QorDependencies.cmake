# Finds every library QORVEN builds against. Each one comes from a Debian 12 package that
# scripts/install-deps.sh installs; a missing one stops the configuration with the package's name.
find_package(PkgConfig)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package pkg-config (scripts/install-deps.sh)")
endif()

# qor_require_pkg(<prefix> <pkg-config module> <debian package>) makes the imported target Qor::<prefix>.
function(qor_require_pkg prefix module package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR
      "${module} not found: install the Debian package ${package} (scripts/install-deps.sh installs everything)")
  endif()
  add_library(Qor::${prefix} ALIAS PkgConfig::${prefix})
endfunction()

qor_require_pkg(gmp "gmp;gmpxx" libgmp-dev)
qor_require_pkg(mpfr mpfr libmpfr-dev)
qor_require_pkg(pcre2 libpcre2-8 libpcre2-dev)
qor_require_pkg(icu "icu-uc;icu-i18n" libicu-dev)
qor_require_pkg(imgui imgui libimgui-dev)
qor_require_pkg(glfw glfw3 libglfw3-dev)
qor_require_pkg(gl gl libgl-dev)
qor_require_pkg(rsvg "librsvg-2.0;pangocairo;pangofc;fontconfig;cairo" "librsvg2-dev, libpango1.0-dev, libfontconfig-dev and libcairo2-dev")
qor_require_pkg(png libpng libpng-dev)
# The strict SVG check of the figure tests, the figures driver and the figure fuzzers.
qor_require_pkg(xml2 libxml-2.0 libxml2-dev)

find_package(Threads REQUIRED)

if(QOR_BUILD_TESTS)
  find_package(GTest CONFIG QUIET)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest not found: install the Debian packages libgtest-dev and libgmock-dev")
  endif()
  find_package(Python3 COMPONENTS Interpreter)
  # The differential tests use Debian's own python3, which sees Debian's python3-sympy and python3-mpmath.
  find_program(QOR_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT QOR_PYTHON3)
    message(FATAL_ERROR "/usr/bin/python3 not found: install the Debian package python3")
  endif()
endif()
if(QOR_BUILD_BENCH)
  find_package(benchmark CONFIG QUIET)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Google Benchmark not found: install the Debian package libbenchmark-dev")
  endif()
endif()

# The DejaVu faces compiled into the program.
set(QOR_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)
foreach(face DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSerif DejaVuSerif-Italic DejaVuSerif-Bold)
  if(NOT EXISTS "${QOR_DEJAVU_DIR}/${face}.ttf")
    message(FATAL_ERROR "${QOR_DEJAVU_DIR}/${face}.ttf not found: install the Debian packages fonts-dejavu-core and fonts-dejavu-extra")
  endif()
endforeach()
