qx_fuzz_target(bmp
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/bmp_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/bmp)
