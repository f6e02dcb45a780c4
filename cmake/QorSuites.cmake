# Run at build time, after a test program is linked: writes the ctest file that lists one test per
# GoogleTest suite of PROGRAM, run as `PROGRAM --gtest_filter=Suite.*`. A suite's cases share one
# process, so the suite pays the program's start (and, in the sanitizer build, the sanitizers' set-up)
# once instead of once per case. A suite whose program ends with SKIPPED_STATUS (some case skipped, none failed)
# reads as skipped.
#   cmake -D PROGRAM=... -D CTEST_FILE=... -D LABEL=... -D WORKING_DIRECTORY=... -D SKIPPED_STATUS=...
#         -P QorSuites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot, perhaps with a comment on its type parameter; case lines
  # are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${LABEL}]==]"
      " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] SKIP_RETURN_CODE ${SKIPPED_STATUS})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${content}")
