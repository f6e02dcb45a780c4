set(QOR_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# qor_test_program(<target> LABEL <label>)
#
# A test program: its own files are built without optimisation and with GoogleTest's headers
# precompiled (the code under test keeps the build's optimisation, since it comes from the libraries,
# while the test files, most of whose compile time goes to optimising long runs of assertions, build in
# about half the time), and ctest lists one test per GoogleTest suite (QorSuites.cmake), labelled
# <label>. The program gets the project's main (test_main.cpp): a suite in which some case was skipped and none
# failed ends with QOR_TEST_SKIPPED_STATUS, and ctest reports it as skipped instead of passed.
set(QOR_TEST_SKIPPED_STATUS 77)
function(qor_test_program target)
  cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
  target_sources(${target} PRIVATE "${QOR_CMAKE_DIR}/test_main.cpp")
  set_source_files_properties("${QOR_CMAKE_DIR}/test_main.cpp" TARGET_DIRECTORY ${target}
                              PROPERTIES COMPILE_DEFINITIONS QOR_TEST_SKIPPED_STATUS=${QOR_TEST_SKIPPED_STATUS})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <cmath>)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${ctest_file}"
            -D "LABEL=${ARG_LABEL}" -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
            -D "SKIPPED_STATUS=${QOR_TEST_SKIPPED_STATUS}"
            -P "${QOR_CMAKE_DIR}/QorSuites.cmake"
    BYPRODUCTS "${ctest_file}" VERBATIM)
  # ctest reads the list the last build wrote; before the first build it reports the program as not built.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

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
      target_link_libraries(${name}-tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock)
      qor_test_program(${name}-tests LABEL ${name})
      target_compile_definitions(${name}-tests PRIVATE
        QOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
        QOR_PYTHON3="${QOR_PYTHON3}")
    endif()
  endif()
endfunction()
