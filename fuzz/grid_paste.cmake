qx_fuzz_target(grid_paste
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/grid_paste_fuzz.cpp
  DEPS qx_grid_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/grid_paste)
