# Helpers shared by every folder of the build.
#
# Layers: every library names the files it owns and the libraries it depends
# on. A build step per library reads the #include lines of its own files and
# fails the build when one names a project header that belongs neither to the
# library nor to a library it depends on (directly or through others), or a
# Qt header in a library that does not link Qt. So an include that runs the
# wrong way between layers stops the build (cmake/check_includes.cmake).

set_property(GLOBAL PROPERTY QX_CHECKED_TARGETS "")

# Compile speed: the headers nearly every source of a target parses are
# precompiled (QX_PCH), and the sources of each library and
# test program compile in batches of QX_UNITY_BATCH files (QX_UNITY). Both
# change how the build compiles, never what it builds; a file that cannot
# share a batch gets the source property SKIP_UNITY_BUILD_INCLUSION.
set(QX_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <stdexcept> <string> <string_view> <utility> <vector>)
set(QX_PCH_QT <QApplication> <QImage> <QKeyEvent> <QMouseEvent> <QPainter> <QPointer> <QWidget>)
set(QX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# _qx_speed_up(<target> <links Qt: ON/OFF> [TEST]): the precompiled headers and
# the unity batches of one target.
function(_qx_speed_up name qt)
  set(test OFF)
  if(ARGN STREQUAL "TEST")
    set(test ON)
  endif()
  if(QX_PCH)
    set(headers ${QX_PCH_STD})
    if(qt)
      list(APPEND headers ${QX_PCH_QT})
    endif()
    if(test)
      list(APPEND headers ${QX_PCH_TEST})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC's precompiled headers run to 60-180 MB each: targets of one kind
      # (Qt or not, test or not) share one, built by a small target of its own.
      set(kind std)
      if(qt)
        string(APPEND kind _qt)
      endif()
      if(test)
        string(APPEND kind _test)
      endif()
      set(holder qx_pch_${kind})
      if(NOT TARGET ${holder})
        add_library(${holder} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
        if(qt)
          target_link_libraries(${holder} PRIVATE Qt6::Widgets)
        endif()
        if(test)
          target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
        endif()
        target_precompile_headers(${holder} PRIVATE ${headers})
      endif()
      target_precompile_headers(${name} REUSE_FROM ${holder})
    else()
      target_precompile_headers(${name} PRIVATE ${headers})
    endif()
  endif()
  if(QX_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH})
  endif()
endfunction()

# The project's files (absolute paths) that a target owns: its sources and headers.
function(_qx_own_files out)
  set(files "")
  foreach(f IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    endif()
    list(APPEND files "${f}")
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# qx_library(<name> SOURCES ... [HEADERS ...] DEPS ...): a static library of one subsystem.
# Headers are included from the project root, as "engine/basic_object.h".
# Without HEADERS, the library owns the headers beside its sources.
function(qx_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS" ${ARGN})
  _qx_own_files(sources ${ARG_SOURCES})
  if(DEFINED ARG_HEADERS)
    _qx_own_files(headers ${ARG_HEADERS})
  else()
    set(headers "")
    set(dirs "")
    foreach(f IN LISTS sources)
      get_filename_component(d "${f}" DIRECTORY)
      list(APPEND dirs "${d}")
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    foreach(d IN LISTS dirs)
      file(GLOB h CONFIGURE_DEPENDS "${d}/*.h")
      list(APPEND headers ${h})
    endforeach()
  endif()
  set(own ${sources} ${headers})
  list(REMOVE_DUPLICATES own)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES QX_OWN_FILES "${own}" QX_DEPS "${ARG_DEPS}")
  set_property(GLOBAL APPEND PROPERTY QX_CHECKED_TARGETS ${name})
  _qx_closure(${name} closure qt)
  _qx_speed_up(${name} ${qt})
endfunction()

# qx_check_target(<target> FILES ... DEPS ...): includes of a program or
# test program are checked like a library's; it may also include the test
# helpers under tests/.
function(qx_check_target name)
  cmake_parse_arguments(ARG "" "" "FILES;DEPS" ${ARGN})
  _qx_own_files(own ${ARG_FILES})
  set_target_properties(${name} PROPERTIES QX_OWN_FILES "${own}" QX_DEPS "${ARG_DEPS}" QX_MAY_INCLUDE_TESTS ON)
  set_property(GLOBAL APPEND PROPERTY QX_CHECKED_TARGETS ${name})
endfunction()

# qx_test(<name> SOURCES ... DEPS ...): one GoogleTest executable, each of its suites a CTest test.
function(qx_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # Each test program works in configuration and socket places of its own.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/common/isolation.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  qx_check_target(${name} FILES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  _qx_closure(${name} closure qt)
  _qx_speed_up(${name} ${qt} TEST)
  # One CTest test per suite (cmake/gtest_suites.cmake), found when CTest starts.
  set(env "QT_QPA_PLATFORM=offscreen"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  string(REGEX REPLACE "^tests_" "" prefix "${name}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QX_EXE \"$<TARGET_FILE:${name}>\")
set(QX_PREFIX \"${prefix}\")
set(QX_LIST \"${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake\")
set(QX_TIMEOUT 1200)
set(QX_DISCOVERY_TIMEOUT 300)
set(QX_ENV \"${env}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The checked targets a target depends on, directly or through others, and
# whether Qt is among its dependencies.
function(_qx_closure name out_targets out_qt)
  set(seen "")
  set(qt OFF)
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(deps ${t} QX_DEPS)
    if(NOT deps)
      set(deps "")
    endif()
    foreach(d IN LISTS deps)
      if(d MATCHES "^Qt6::")
        set(qt ON)
      elseif(TARGET ${d})
        get_target_property(own ${d} QX_OWN_FILES)
        if(own)
          list(APPEND queue ${d})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out_targets} "${seen}" PARENT_SCOPE)
  set(${out_qt} ${qt} PARENT_SCOPE)
endfunction()

# Adds the include check of every checked target; called once, after every folder.
function(qx_add_layer_checks)
  get_property(targets GLOBAL PROPERTY QX_CHECKED_TARGETS)
  foreach(name IN LISTS targets)
    _qx_closure(${name} closure qt)
    set(allowed "")
    foreach(t IN LISTS closure)
      get_target_property(own ${t} QX_OWN_FILES)
      list(APPEND allowed ${own})
    endforeach()
    get_target_property(own ${name} QX_OWN_FILES)
    get_target_property(tests ${name} QX_MAY_INCLUDE_TESTS)
    if(NOT tests)
      set(tests OFF)
    endif()
    set(listfile "${PROJECT_BINARY_DIR}/layers/${name}.cmake")
    file(CONFIGURE OUTPUT "${listfile}" CONTENT
"set(QX_CHECK_TARGET \"${name}\")
set(QX_CHECK_FILES \"${own}\")
set(QX_CHECK_ALLOWED \"${allowed}\")
set(QX_CHECK_QT ${qt})
set(QX_CHECK_TESTS ${tests})
")
    set(stamp "${PROJECT_BINARY_DIR}/layers/${name}.ok")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND ${CMAKE_COMMAND} -DLIST=${listfile} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
      DEPENDS ${own} "${listfile}" ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
      COMMENT "Checking the includes of ${name} against its layers"
      VERBATIM)
    add_custom_target(${name}_layers DEPENDS "${stamp}")
    add_dependencies(${name} ${name}_layers)
  endforeach()
endfunction()

# The folder of Order (a list of folders, lowest layer first) that holds Dir:
# the longest entry that is Dir or a folder above it; -1 when none does.
function(_qx_folder_index dir order out)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
  set(best -1)
  set(best_length 0)
  set(i 0)
  foreach(entry IN LISTS order)
    string(LENGTH "${entry}" n)
    if((rel STREQUAL entry OR rel MATCHES "^${entry}/") AND n GREATER best_length)
      set(best ${i})
      set(best_length ${n})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# qx_check_folder_order(<folders, lowest layer first>): stops the configure
# when a library depends on a library of a folder that stands above its own,
# so that no folder reaches up into a folder above it. Programs and libraries
# outside the listed folders (tests, fuzz targets, benchmarks) are not held to it.
function(qx_check_folder_order)
  set(order ${ARGN})
  get_property(targets GLOBAL PROPERTY QX_CHECKED_TARGETS)
  set(wrong "")
  foreach(name IN LISTS targets)
    get_target_property(dir ${name} SOURCE_DIR)
    _qx_folder_index("${dir}" "${order}" own)
    if(own EQUAL -1)
      continue()
    endif()
    get_target_property(deps ${name} QX_DEPS)
    foreach(d IN LISTS deps)
      if(NOT d IN_LIST targets)
        continue()
      endif()
      get_target_property(dep_dir ${d} SOURCE_DIR)
      _qx_folder_index("${dep_dir}" "${order}" theirs)
      if(theirs GREATER own)
        list(GET order ${own} own_folder)
        list(GET order ${theirs} their_folder)
        string(APPEND wrong "  ${name} (${own_folder}/) depends on ${d} (${their_folder}/), a folder above it\n")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    message(FATAL_ERROR "Folders reaching up:\n${wrong}")
  endif()
endfunction()
