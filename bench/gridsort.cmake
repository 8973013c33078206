# Sorting 100,000 grid rows by number, date, text and a two-column index, and importing them as CSV.
qx_bench(gridsort SOURCES ${CMAKE_CURRENT_LIST_DIR}/gridsort_bench.cpp DEPS qx_grid_core)
