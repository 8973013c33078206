qx_fuzz_target(loader
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/loader_fuzz.cpp
  DEPS qx_engine qx_shell_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/loader)
