# Filling the shell file list's items from a 10,000-file folder, and refreshing it unchanged.
if(TARGET qx_controls)
  qx_bench(shell_namespace SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_namespace_bench.cpp DEPS qx_controls)
endif()
