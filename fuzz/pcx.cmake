qx_fuzz_target(pcx
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/pcx_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/pcx)
