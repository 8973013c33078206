# The shell file list filling a folder of 10,000 files, and refreshing it
# when nothing changed.
qx_bench(shell_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_list_bench.cpp DEPS qx_controls)
