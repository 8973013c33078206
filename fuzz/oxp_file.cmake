qx_fuzz_target(oxp_file
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/oxp_file_fuzz.cpp
  DEPS qx_skin_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/oxp_file)
