# Run after a test program is linked: lists its tests and writes the ctest entries for them.
# Each GoogleTest suite becomes one ctest test that runs all of the suite's tests in one process:
# under the sanitizers a process start costs more than most tests, and a suite's tests share a
# fixture already. Tests with "Jack" in their name run on a real JACK server in real time; they
# stay one process each, labelled "realtime" as well, so that scripts/test can retry them alone.
# Input: EXE, WORKDIR, LABEL, OUT.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(plain 0)

# Writes the entry of the suite just read, if it has tests that are not real-time ones.
macro(hd_flush_suite)
  if(suite AND plain GREATER 0)
    string(APPEND script "add_test([=[${suite}]=] \"${EXE}\" [=[--gtest_filter=${suite}.*-*Jack*]=])\n"
                         "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" LABELS \"${LABEL}\")\n")
  endif()
  set(plain 0)
endmacro()

foreach(line IN LISTS lines)
  # Parameterised tests carry "  # GetParam() = ..." and typed suites "  # TypeParam = ...".
  string(REGEX REPLACE "  +#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  ")
    string(STRIP "${line}" name)
    set(full "${suite}.${name}")
    if(full MATCHES "Jack")
      string(APPEND script "add_test([=[${full}]=] \"${EXE}\" [=[--gtest_filter=${full}]=])\n"
                           "set_tests_properties([=[${full}]=] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" "
                           "LABELS \"${LABEL};realtime\" SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
    else()
      math(EXPR plain "${plain} + 1")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.$")
    hd_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()
hd_flush_suite()

file(WRITE "${OUT}.new" "${script}")
file(RENAME "${OUT}.new" "${OUT}")
