qx_fuzz_target(cell_html
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/cell_html_fuzz.cpp
  DEPS qx_grid_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/cell_html)
