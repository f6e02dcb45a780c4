# qor_test_program(<target>)
#
# A test program's own files are built without optimisation and with GoogleTest's headers precompiled:
# the code under test keeps the build's optimisation (it comes from the libraries), while the test
# files, most of whose compile time goes to optimising long runs of assertions, build in about half
# the time.
function(qor_test_program target)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <cmath>)
endfunction()

# qor_component(<name> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# One component folder: a static library <name> from every .cpp under src/ (headers included as
# "module.h" or "folder/module.h" relative to src/), and, with tests on, one GoogleTest program
# <name>-tests from tests/*_test.cpp whose tests ctest lists one by one.
function(qor_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # The standard headers most of the sources include, parsed once per library.
    target_precompile_headers(${name} PRIVATE <algorithm> <cmath> <cstdint> <functional> <memory> <optional> <span>
                              <string> <string_view> <unordered_map> <utility> <variant> <vector>)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(QOR_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
    if(tests)
      file(GLOB test_support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
      add_executable(${name}-tests ${tests} ${test_support})
      target_include_directories(${name}-tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
      target_link_libraries(${name}-tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      qor_test_program(${name}-tests)
      target_compile_definitions(${name}-tests PRIVATE
        QOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
        QOR_PYTHON3="${QOR_PYTHON3}")
      gtest_discover_tests(${name}-tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
    endif()
  endif()
endfunction()
