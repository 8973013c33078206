qx_fuzz_target(shell_id_lists
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/shell_id_lists_fuzz.cpp
  DEPS qx_controls_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/shell_id_lists)
