qx_fuzz_target(grid_csv
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/grid_csv_fuzz.cpp
  DEPS qx_grid_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/grid_csv)
