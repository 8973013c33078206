# The include check of one target (see QxHelpers.cmake), run as a build step:
#   cmake -DLIST=<layers/name.cmake> -DROOT=<source dir> [-DSTAMP=<file>] [-DEXTRA=<files>] -P check_includes.cmake
# LIST sets QX_CHECK_TARGET, QX_CHECK_FILES (the target's own files),
# QX_CHECK_ALLOWED (every file it may include), QX_CHECK_QT (whether it links
# Qt) and QX_CHECK_TESTS (whether it may include the test helpers under tests/).
# Every "#include" of a project header outside the allowed files, and every Qt
# header in a target without Qt, is reported; any report fails the step.

cmake_minimum_required(VERSION 3.25)
include("${LIST}")
if(EXTRA)
  list(APPEND QX_CHECK_FILES ${EXTRA})  # files to check as if the target owned them
endif()

set(faults "")
foreach(file IN LISTS QX_CHECK_FILES)
  if(NOT EXISTS "${file}")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      if(NOT inc MATCHES "/")
        continue()  # a header beside the file, found by its own folder
      endif()
      set(path "${ROOT}/${inc}")
      if(NOT EXISTS "${path}")
        continue()  # not a project header
      endif()
      if(inc MATCHES "^tests/" AND QX_CHECK_TESTS)
        continue()
      endif()
      if(NOT path IN_LIST QX_CHECK_ALLOWED)
        list(APPEND faults "${rel} includes \"${inc}\", which is not in ${QX_CHECK_TARGET} nor in a library it depends on")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt[A-Za-z]*/[^>]*)>")
      if(NOT QX_CHECK_QT)
        list(APPEND faults "${rel} includes <${CMAKE_MATCH_1}>, but ${QX_CHECK_TARGET} does not depend on Qt")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Wrong-way includes in ${QX_CHECK_TARGET}:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
