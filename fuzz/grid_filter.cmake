qx_fuzz_target(grid_filter
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/grid_filter_fuzz.cpp
  DEPS qx_grid_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/grid_filter)
