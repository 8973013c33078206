# Registers one CTest test per GoogleTest suite of a test program; CTest runs
# this file each time it starts (see qx_test in QxHelpers.cmake). A suite runs
# in one process, so a test program starts a few hundred times a run instead
# of once for each of its tests: under the sanitizers starting the program
# costs more than most of its tests.
#
# Inputs: QX_EXE (the program), QX_PREFIX (the tests' name prefix), QX_LIST
# (the cached registration, remade when the program is newer), QX_TIMEOUT,
# QX_ENV (the tests' environment, a list), QX_DISCOVERY_TIMEOUT.

if(NOT EXISTS "${QX_EXE}")
  add_test("${QX_PREFIX}/NOT_BUILT" "${QX_PREFIX}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${QX_LIST}" OR "${QX_EXE}" IS_NEWER_THAN "${QX_LIST}")
  execute_process(COMMAND "${QX_EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc
    TIMEOUT ${QX_DISCOVERY_TIMEOUT})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${QX_EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(count 0)
  # A suite's line is "Suite." (with "  # TypeParam = ..." for typed
  # suites); its tests follow, indented.
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)")
      math(EXPR count "${count} + 1")
    elseif(line MATCHES "^([^ #]+)\\.( .*)?$")
      if(count GREATER 0)
        string(APPEND script "qx_suite(\"${suite}\")\n")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    string(APPEND script "qx_suite(\"${suite}\")\n")
  endif()
  file(WRITE "${QX_LIST}" "${script}")
endif()

macro(qx_suite suite)
  add_test("${QX_PREFIX}/${suite}" "${QX_EXE}" "--gtest_filter=${suite}.*")
  set_tests_properties("${QX_PREFIX}/${suite}" PROPERTIES
    TIMEOUT ${QX_TIMEOUT} ENVIRONMENT "${QX_ENV}")
endmacro()
include("${QX_LIST}")
